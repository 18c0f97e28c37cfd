/*
 * Reads one world's JSON into a WorldSource, checking each value as it is taken. The world's own
 * fields come first, then its levels in document order, which is the order the list keeps.
 * JsonSource does the typed reads and reports faults by field path; the rules specific to worlds,
 * such as the allowed collections, unique level ids and known cuttings, are checked here. The
 * first fault ends the read.
 */
#include "WorldSource.h"

#include "JsonSource.h"
#include "content/PuzzleCuttingTypes.h"

#include <limits>
#include <set>

namespace quodra::bake {
namespace {

// Lists the valid names for the error message by counting values up from 0 until one has no type.
// It relies on the enum's values being contiguous from 0: a gap would cut the list short.
std::string CuttingNames() {
    std::string names;
    for (std::int64_t i = 0;; ++i) {
        const std::optional<PuzzleCuttingTypes> type = PuzzleCuttingTypeFromValue(i);
        if (!type) break;
        names += (names.empty() ? "" : ", ") + std::string(PuzzleCuttingTypeName(*type));
    }
    return names;
}

}  // namespace

WorldSource WorldSource::Read(const std::filesystem::path& worldJson) {
    const JsonSource source(worldJson);
    const JsonSource::Json& root = source.Root();
    if (!root.is_object()) source.Fail("", "the document is a " + std::string(root.type_name()) + ", not an object");
    WorldSource world;
    world.file = worldJson;
    world.id = source.Id(root, "", "id");
    world.collection = source.Text(root, "", "collection");
    if (world.collection != "embedded" && world.collection != "remote")
        source.Fail("collection", "\"" + world.collection + "\" is neither \"embedded\" nor \"remote\"");
    // Any int is accepted, negatives included; the limits only refuse what would not fit in one.
    world.order = source.Whole(root, "", "order", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    world.tintColor = source.Color(root, "", "tintColor");
    world.colorTextTop = source.Color(root, "", "colorTextTop");
    world.colorTextBottom = source.Color(root, "", "colorTextBottom");
    world.transparency = source.Number(root, "", "transparency", 0.0, 1.0);
    world.card = source.SiblingFile(root, "", "card");
    world.environment = source.SiblingFile(root, "", "environment");
    // An absent key leaves the optional empty; a key that is present must hold a valid id.
    if (source.Has(root, "worldAnimation")) world.worldAnimation = source.Id(root, "", "worldAnimation");
    if (source.Has(root, "environmentAnimation"))
        world.environmentAnimation = source.Id(root, "", "environmentAnimation");

    const JsonSource::Json& levels = source.Field(root, "", "levels");
    if (!levels.is_array() || levels.empty()) source.Fail("levels", "it must be a list of at least one level");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string where = "levels[" + std::to_string(i) + "]";
        const JsonSource::Json& value = levels[i];
        LevelSource level;
        level.id = source.Id(value, where, "id");
        // Ids need to be unique within this world only, since the set lives for one Read.
        if (!ids.insert(level.id).second) source.Fail(where + ".id", "the level id \"" + level.id + "\" is repeated");
        level.picture = source.SiblingFile(value, where, "picture");
        level.cutting = source.Text(value, where, "cutting");
        // The name is only checked against the enum; the level keeps the text.
        if (!PuzzleCuttingTypeFromName(level.cutting))
            source.Fail(where + ".cutting", "\"" + level.cutting + "\" is not a cutting type (" + CuttingNames() + ")");
        if (source.Has(value, "endAnimation")) level.endAnimation = source.Id(value, where, "endAnimation");
        world.levels.push_back(std::move(level));
    }
    return world;
}

}  // namespace quodra::bake
