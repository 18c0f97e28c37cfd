/*
 * Flattens the mixer's tree of groups into a map from group name to total decibels. Parse checks
 * that a master exists and hands it to ReadGroup, which walks down the tree and passes the running
 * sum to the children; GroupDb is then a plain lookup.
 */
#include "audio/MixerLevels.h"

#include "BakeFiles.h"
#include "JsonSource.h"

namespace quodra::bake {
namespace {

using Json = JsonSource::Json;

// MixerGroup's fader range, in decibels.
constexpr double kMinDb = -80.0;
constexpr double kMaxDb = 20.0;

void ReadGroup(const JsonSource& source, const Json& group, const std::string& element, double parentDb,
               std::map<std::string, double>& out) {
    if (!group.is_object()) source.Fail(element, "a group is a JSON object");
    const std::string name = source.Text(group, element, "name");
    // The range applies to a group's own volume, not to the sum, which may go below kMinDb in a
    // deep tree.
    const double volume = group.contains("volume") ? source.Number(group["volume"], element + ".volume", kMinDb, kMaxDb)
                                                   : 0.0;
    // Gains in a chain multiply, so their decibels add: a group at -4 under a master at -6 is
    // stored as -10.
    const double db = parentDb + volume;
    // Names must be unique across the whole tree, not just among siblings, because the map is
    // keyed by name alone.
    if (!out.emplace(name, db).second) source.Fail(element + ".name", "\"" + name + "\" names two groups");
    if (!group.contains("groups")) return;
    const Json& children = group["groups"];
    if (!children.is_array()) source.Fail(element + ".groups", "not a list of groups");
    for (std::size_t i = 0; i < children.size(); ++i)
        ReadGroup(source, children[i], element + ".groups[" + std::to_string(i) + "]", db, out);
}

}  // namespace

MixerLevels MixerLevels::Read(const std::filesystem::path& file) {
    return Parse(BakeFiles::ReadText(file, "mixer"), file);
}

MixerLevels MixerLevels::Parse(const std::string& text, const std::filesystem::path& file) {
    const JsonSource source(file, text, "mixer");
    const Json& root = source.Root();
    if (!root.is_object() || !root.contains("master")) source.Fail("master", "missing");
    MixerLevels levels;
    ReadGroup(source, root["master"], "master", 0.0, levels.m_groups);
    return levels;
}

double MixerLevels::GroupDb(const std::string& group) const {
    const auto found = m_groups.find(group);
    return found == m_groups.end() ? 0.0 : found->second;
}

}  // namespace quodra::bake
