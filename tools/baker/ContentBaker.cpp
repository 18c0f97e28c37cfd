/*
 * Turns a content folder of worlds, seasonal themes, screen pictures and animations into two
 * collections of assets, embedded and remote. Sources are read and checked first, and an error
 * there ends the run before anything is baked. Pictures are then planned as units of work and
 * baked through a cache, animations follow one at a time, and the collections are written only
 * when no unit has an error. The units are the shared state: the writing step finds results by id,
 * so it must build the same id strings as the planning step. JSON documents refer to textures by
 * GUIDs derived from asset names, so those names must match as well.
 */
#include "ContentBaker.h"

#include "AnimationBaker.h"
#include "BakeCache.h"
#include "BakeError.h"
#include "BakeFiles.h"
#include "BoardLayout.h"
#include "LevelPicture.h"
#include "SeasonSource.h"
#include "SvgRenderer.h"
#include "WorldSource.h"
#include "content/ContentIds.h"
#include "platform/assets/Sha256.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Sizes in pixels. Each goes into the cache key of the pictures made with it, for a backdrop as
// "2048x1152", so changing a number here gives those pictures a new key.
constexpr int kCardSide = 512;
constexpr int kBackdropWidth = 2048;
constexpr int kBackdropHeight = 1152;
constexpr int kLogoSide = 1024;     // the longer side
constexpr int kScenerySide = 2048;  // the longer side
constexpr int kUiPictureSide = 256;  // the longer side: a big button at its largest

// Where a world, a level or a theme names an animation, for the messages about it.
struct AnimationUse {
    std::string collection;
    std::string name;
    // The JSON file that names the animation, not a file of the animation itself.
    fs::path file;
    // The place inside that file, with indexes counted from 0, such as levels[2].endAnimation or
    // [0].mascot.
    std::string element;
};

// What the content folder holds, read and checked.
struct Sources {
    std::vector<WorldSource> worlds;  // by collection, then order, then id
    std::vector<SeasonSource> seasons;
    std::vector<AnimationUse> animations;  // every place naming one, in the order read
    std::vector<fs::path> uiPictures;      // content/ui/*.svg, by name
};

// The units of work, in the order they were planned, and what they made.
struct Units {
    std::vector<BakeUnit> list;
    // Holds indexes rather than pointers, because the list grows while animations are baked. The
    // list must therefore not be reordered, nor units removed from it.
    std::map<std::string, std::size_t> at;                                 // by unit id
    // Filled only for animations that were baked without an error.
    std::map<std::pair<std::string, std::string>, std::string> animations;  // (collection, name) -> GUID

    // The index is the list's size before the push, so the first unit gets 0. Ids must differ: a
    // repeated one would point the map at the later unit while the earlier stayed in the list.
    void Add(BakeUnit unit) {
        at[unit.id] = list.size();
        list.push_back(std::move(unit));
    }
    // Only useful once the cache has baked the unit. An id that was not planned makes at() throw
    // std::out_of_range.
    const BakedUnit& Result(const std::string& id) const { return list[at.at(id)].result; }
};

// ---------------------------------------------------------------- small pieces

BakedAsset Texture(const std::string& name, const Image& image) {
    // The GUID comes from the name alone, so PictureRef can refer to this texture from the same
    // name without looking it up. Labels stay empty until Collections::AddAsset sets them.
    return {NameGuid(name), "Texture", name, {}, {{name + ".png", SvgRenderer::EncodePng(image)}}};
}

// The path is given apart from the name, since the two differ: a level's content is named
// "world/level" but lies in "world/level/level.json".
BakedAsset Data(const std::string& guid, const std::string& type, const std::string& name, const std::string& path,
                const Json& document) {
    const std::string text = document.dump(2) + "\n";
    return {guid, type, name, {}, {{path, std::vector<std::uint8_t>(text.begin(), text.end())}}};
}

// Writes a reference without checking that the texture exists; the caller must also add the unit
// that makes it. The pivot is the picture's centre.
Json PictureRef(const std::string& name, double pixelsPerUnit) {
    return {{"texture", NameGuid(name)}, {"pixelsPerUnit", pixelsPerUnit}, {"pivot", {0.5, 0.5}}};
}

Json ColorJson(const std::array<double, 4>& rgba) { return Json::array({rgba[0], rgba[1], rgba[2], rgba[3]}); }

// Keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and gives 1.2346. Halves round
// away from zero.
double Rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

// The style as text for the levels' cache keys. A style number that is not listed here does not
// change a key, so levels already in the cache would not notice a change to it.
std::string StyleText(const PictureStyle& s) {
    return Json{s.lineWidth, s.dotRadius, s.dotSpacing, s.contourAllowance, s.lineSide, s.chipSide, s.iconSide}.dump();
}

std::vector<std::string> LabelsOf(const std::string& collection) {
    return collection == "remote" ? std::vector<std::string>{std::string(ContentIds::kPreloadLabel)}
                                  : std::vector<std::string>{};
}

// The prefix keeps apart the two copies of an animation that both collections use:
// "remote/animations/fox" and "animations/fox" get their own names, and so their own GUIDs.
std::string AnimationAssetName(const std::string& collection, const std::string& name) {
    return (collection == "remote" ? "remote/animations/" : "animations/") + name;
}

std::string AnimationUnitId(const std::string& collection, const std::string& name) {
    return "animation:" + collection + ":" + name;
}

// Numbers start at 1 and have at least two digits: index 0 gives line01, 8 gives line09 and 9
// gives line10. BakeLevel names the textures with this and WriteLevel refers to them, so both must
// go through it.
std::string LineName(const std::string& level, std::size_t index) {
    return level + "/line" + (index < 9 ? "0" : "") + std::to_string(index + 1);
}

// ---------------------------------------------------------------- reading the sources

std::vector<WorldSource> ReadWorlds(const fs::path& content, ContentBakeReport& report) {
    // A world that fails to read adds an error and the loop goes on, so one run can report the
    // problems of several worlds.
    const fs::path worldsFolder = content / "worlds";
    std::vector<fs::path> folders;
    std::error_code ec;
    // With an error code the iterator's constructor does not throw for a missing folder: the loop
    // runs zero times and the code is set for the note below.
    for (const fs::directory_entry& entry : fs::directory_iterator(worldsFolder, ec))
        if (entry.is_directory()) folders.push_back(entry.path());
    if (ec) report.notes.push_back(worldsFolder.string() + ": there is no worlds folder; no world is baked");
    // A directory is listed in no fixed order; sorting keeps notes and errors in the same order
    // from run to run.
    std::sort(folders.begin(), folders.end());

    std::vector<WorldSource> worlds;
    for (const fs::path& folder : folders) {
        const fs::path file = folder / "world.json";
        // A folder without world.json counts as unfinished: it gives a note, which does not stop
        // the run, rather than an error, which does.
        if (!fs::exists(file)) {
            report.notes.push_back(folder.string() + ": no world.json yet; the folder is left out");
            continue;
        }
        try {
            WorldSource world = WorldSource::Read(file);
            // The throw is caught a few lines below, so a wrong id is reported like a read error
            // and the world is left out.
            if (world.id != folder.filename().string())
                throw BakeError(file, "id", "the world id \"" + world.id + "\" differs from its folder's name \"" +
                                                folder.filename().string() + "\"");
            worlds.push_back(std::move(world));
        } catch (const std::exception& error) {
            report.errors.emplace_back(error.what());
        }
    }
    // This order is also the order of the worlds in the written lists. The id settles ties: two
    // worlds of one collection with order 2 and ids "b" and "a" come out as "a", "b".
    std::sort(worlds.begin(), worlds.end(), [](const WorldSource& a, const WorldSource& b) {
        return a.collection != b.collection ? a.collection < b.collection
                                            : (a.order != b.order ? a.order < b.order : a.id < b.id);
    });
    return worlds;
}

// Both a missing file and a failed read return an empty list, but only the failed read adds an
// error and so ends the run. After a missing file the run goes on without themes.
std::vector<SeasonSource> ReadSeasons(const fs::path& seasonsFile, ContentBakeReport& report) {
    if (!fs::exists(seasonsFile)) {
        report.notes.push_back(seasonsFile.string() + ": no seasonal themes yet; the SeasonList is left out");
        return {};
    }
    try {
        return SeasonSource::ReadList(seasonsFile);
    } catch (const std::exception& error) {
        report.errors.emplace_back(error.what());
        return {};
    }
}

// The screens' pictures: every SVG of the folder, named by its file's stem.
std::vector<fs::path> ReadUiPictures(const fs::path& folder) {
    // A missing folder gives an empty list without a note; the list asset is then still written,
    // with no pictures in it.
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return files;
    // Subfolders are not entered, and the extension is compared exactly, so "play.SVG" is left
    // out.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Repeats are kept on purpose: if a missing animation is named in three places, each place gets
// its own error. BakeAnimations skips the repeats later.
std::vector<AnimationUse> FindAnimations(const Sources& sources, const fs::path& seasonsFile) {
    std::vector<AnimationUse> uses;
    for (const WorldSource& world : sources.worlds) {
        if (world.worldAnimation) uses.push_back({world.collection, *world.worldAnimation, world.file, "worldAnimation"});
        if (world.environmentAnimation)
            uses.push_back({world.collection, *world.environmentAnimation, world.file, "environmentAnimation"});
        for (std::size_t i = 0; i < world.levels.size(); ++i)
            if (world.levels[i].endAnimation)
                uses.push_back({world.collection, *world.levels[i].endAnimation, world.file,
                                "levels[" + std::to_string(i) + "].endAnimation"});
    }
    for (std::size_t i = 0; i < sources.seasons.size(); ++i) {
        std::string element = "[";  // built in steps: GCC 12 warns wrongly about "[" + std::string&&
        element += std::to_string(i) + "].mascot";
        // Mascots belong to the embedded collection, and WriteSeasons looks them up there. The
        // name is added without a test, because a theme's mascot is not optional here as a world's
        // animations are.
        uses.push_back({"embedded", sources.seasons[i].mascot, seasonsFile, std::move(element)});
    }
    return uses;
}

Sources ReadSources(const fs::path& content, ContentBakeReport& report) {
    const fs::path seasonsFile = content / "seasons" / "seasons.json";
    Sources sources;
    sources.worlds = ReadWorlds(content, report);
    sources.seasons = ReadSeasons(seasonsFile, report);
    // Must come after the worlds and the seasons are read, since it walks both lists.
    sources.animations = FindAnimations(sources, seasonsFile);
    sources.uiPictures = ReadUiPictures(content / "ui");
    return sources;
}

// ---------------------------------------------------------------- checks across sources

void CheckAnimationsExist(const std::vector<AnimationUse>& uses, const fs::path& animationsFolder,
                          ContentBakeReport& report) {
    // The BakeError is built only for the wording of its message and is not thrown, so the loop
    // reaches the remaining uses too.
    for (const AnimationUse& use : uses)
        if (!fs::is_directory(animationsFolder / use.name))
            report.errors.push_back(BakeError(use.file, use.element, "there is no animation \"" + use.name + "\" (" +
                                                                           (animationsFolder / use.name).string() + ")")
                                        .what());
}

// World ids are the keys of the players' progress: unique across both collections.
void CheckWorldIds(const std::vector<WorldSource>& worlds, ContentBakeReport& report) {
    // emplace keeps the file that came first, so the error is placed at the later world and names
    // the earlier one.
    std::map<std::string, fs::path> worldIds;
    for (const WorldSource& world : worlds)
        if (!worldIds.emplace(world.id, world.file).second)
            report.errors.push_back(BakeError(world.file, "id", "the world id \"" + world.id + "\" is also in " +
                                                                    worldIds[world.id].string())
                                        .what());
}

// ---------------------------------------------------------------- the units of work

// The key of a unit made from one file: its bytes, what it is, and how it is made.
std::function<std::string()> FileKey(std::string kind, std::string name, fs::path file, std::string extra = {}) {
    // The lambda holds copies because it outlives the planning code. It reads the file when the
    // key is asked for, not when the unit is planned. Raising kVersion changes each key made here.
    return [=] {
        return Sha256()
            .Field(ContentBaker::kVersion)
            .Field(kind)
            .Field(name)
            .Field(extra)
            .Update(BakeFiles::ReadBytes(file))
            .Hex();
    };
}

// The finale made of the picture's parts: one Skeleton asset, its JSON and a PNG per part.
BakedAsset FinaleAsset(const std::string& name, const BakedFinale& finale) {
    // Written without indentation, unlike the documents made by Data.
    const std::string text = finale.skeleton.dump();
    BakedAsset asset{NameGuid(name), "Skeleton", name, {}, {{name + "/skeleton.json", {text.begin(), text.end()}}}};
    // Part pictures lie beside skeleton.json in the asset's own folder and take their file names
    // from the parts, so a part "wing" of "sea/boat/finale" becomes "sea/boat/finale/wing.png".
    for (const FinalePart& part : finale.parts)
        asset.files.push_back({name + "/" + part.name + ".png", SvgRenderer::EncodePng(part.image)});
    return asset;
}

// namedEnd: where world.json names the level's finale, if it does (a picture with parts
// makes its own).
BakedUnit BakeLevel(const std::string& base, const fs::path& file, const PictureStyle& style,
                    const std::optional<AnimationUse>& namedEnd) {
    const LevelPictures pictures = PictureBaker::Bake(LevelPicture::Read(file), style);
    // Checked only after the picture is baked, because the baked result is what tells whether it
    // has a finale. The message points to the JSON element that names the other one.
    if (pictures.finale && namedEnd)
        throw BakeError(namedEnd->file, namedEnd->element,
                        "the picture " + file.filename().string() + " has data-finale and makes its own finale: " +
                            "name no endAnimation for it (one or the other)");
    BakedUnit unit;
    unit.assets.push_back(Texture(base + "/color", pictures.color));
    unit.assets.push_back(Texture(base + "/white", pictures.white));
    unit.assets.push_back(Texture(base + "/dotted", pictures.dotted));
    for (std::size_t k = 0; k < pictures.lines.size(); ++k)
        unit.assets.push_back(Texture(LineName(base, k), pictures.lines[k]));
    unit.assets.push_back(Texture(base + "/chip", pictures.chip));
    unit.assets.push_back(Texture(base + "/whiteIcon", pictures.whiteIcon));
    unit.assets.push_back(Texture(base + "/completeIcon", pictures.completeIcon));
    if (pictures.decoration) unit.assets.push_back(Texture(base + "/decoration", *pictures.decoration));
    if (pictures.finale) unit.assets.push_back(FinaleAsset(base + "/finale", *pictures.finale));
    // Kept in the picture's own coordinates; WriteLevel converts them to units around the centre.
    Json waypoints = Json::array();
    for (const Point p : pictures.waypoints) waypoints.push_back({p.x, p.y});
    // What WriteLevel needs to know about the pictures without opening them: how many line
    // textures to refer to and which optional ones exist. A key renamed here must be renamed
    // there.
    unit.data = {{"waypoints", waypoints},
                 {"lines", pictures.lines.size()},
                 {"decoration", pictures.decoration.has_value()},
                 {"finale", pictures.finale.has_value()}};
    return unit;
}

// Every picture of the worlds and the themes: the pieces that can be baked in parallel.
Units PlanPictures(const Sources& sources, const PictureStyle& style, const std::string& finaleVersion) {
    Units units;
    // The outer lambda may capture by reference, as it is used only within this function. The
    // inner ones copy, because they run after it has returned. The unit's id and its texture's
    // name are the same string.
    const auto picture = [&](const std::string& name, const fs::path& file, int width, int height) {
        units.Add({name, FileKey("picture", name, file, std::to_string(width) + "x" + std::to_string(height)),
                   [=] { return BakedUnit{{Texture(name, SvgRenderer::RenderFile(file, width, height))}, {}}; }});
    };
    // For pictures that keep their shape: only the longer side is given. The kind "proportional"
    // keeps these keys apart from those of fixed-size pictures.
    const auto proportional = [&](const std::string& name, const fs::path& file, int side) {
        units.Add({name, FileKey("proportional", name, file, std::to_string(side)),
                   [=] { return BakedUnit{{Texture(name, SvgRenderer::RenderFileProportional(file, side))}, {}}; }});
    };
    const std::string styleText = StyleText(style);
    for (const WorldSource& world : sources.worlds) {
        picture(world.id + "/card", world.card, kCardSide, kCardSide);
        picture(world.id + "/environment", world.environment, kBackdropWidth, kBackdropHeight);
        for (std::size_t i = 0; i < world.levels.size(); ++i) {
            const LevelSource& level = world.levels[i];
            // Serves as the unit's id and as the prefix of its asset names; WriteLevel builds the
            // same string to find the result.
            const std::string base = world.id + "/" + level.id;
            std::optional<AnimationUse> namedEnd;
            // Whether an end animation is named goes into the key, because BakeLevel refuses a
            // picture that has a finale as well. Without it, adding endAnimation to a level
            // already in the cache would leave the key unchanged and the clash unnoticed. Only the
            // presence counts: changing one name for another leaves the key as it is.
            if (level.endAnimation)
                namedEnd = AnimationUse{world.collection, *level.endAnimation, world.file,
                                        "levels[" + std::to_string(i) + "].endAnimation"};
            // A picture with a finale is baked again whenever the baker changes: the finale is its code.
            const auto plain = FileKey("level", base, level.picture, styleText + (namedEnd ? " named end" : ""));
            // A plain text search decides, so the word "data-finale" anywhere in the file, even in
            // an XML comment, ties the key to finaleVersion. At worst that bakes a picture once
            // more than needed.
            const auto key = [plain, file = level.picture, finaleVersion] {
                const std::vector<std::uint8_t> bytes = BakeFiles::ReadBytes(file);
                const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                const std::string own = plain();
                return text.find("data-finale") == std::string_view::npos
                           ? own
                           : Sha256().Field(own).Field(finaleVersion).Hex();
            };
            units.Add({base, key, [base, file = level.picture, style, namedEnd] {
                           return BakeLevel(base, file, style, namedEnd);
                       }});
        }
    }
    for (const SeasonSource& season : sources.seasons) {
        const std::string base = "seasons/" + season.id;
        picture(base + "/background", season.background, kBackdropWidth, kBackdropHeight);
        proportional(base + "/logo", season.logo, kLogoSide);
        if (season.scenery) proportional(base + "/scenery", *season.scenery, kScenerySide);
    }
    // The stems cannot clash, as the files come from one folder and share one extension.
    for (const fs::path& file : sources.uiPictures) proportional("ui/" + file.stem().string(), file, kUiPictureSide);
    return units;
}

// An animation's key: every file of its folder, by its path there.
std::string AnimationKey(const fs::path& folder, const std::string& assetName, const std::string& collection,
                         const std::string& bakerVersion) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // The hash depends on the order of the files, and a directory is listed in no fixed order.
    // Without sorting, an unchanged folder could get a new key.
    std::sort(files.begin(), files.end());
    Sha256 hash;
    // Either version number changes the key. Paths are taken relative to the folder and with
    // forward slashes, so moving the content folder keeps the key while renaming a file inside it
    // changes it. Each file is hashed by itself first, so bytes moved from one file to the next
    // also count as a change.
    hash.Field(ContentBaker::kVersion).Field(bakerVersion).Field("animation");
    hash.Field(assetName).Field(collection);
    for (const fs::path& file : files)
        hash.Field(fs::relative(file, folder).generic_string()).Field(Sha256::Of(BakeFiles::ReadBytes(file)));
    return hash.Hex();
}

// Each animation once per collection, one at a time: the animation baker's own code
// decides what it shares.
void BakeAnimations(const std::vector<AnimationUse>& uses, const ContentBakeSettings& settings,
                    const BakeCache& cache, Units& units) {
    const fs::path animationsFolder = settings.content / "animations";
    for (const AnimationUse& use : uses) {
        const std::string unitId = AnimationUnitId(use.collection, use.name);
        // Failed animations are in the map too, so one that is named often is tried once and
        // reports its error once. The id contains the collection, so an animation used by both
        // collections is baked for each.
        if (units.at.contains(unitId)) continue;
        const std::string assetName = AnimationAssetName(use.collection, use.name);
        const fs::path folder = animationsFolder / use.name;
        const fs::path collectionFolder = use.collection == "remote" ? settings.remote : settings.embedded;
        std::vector<BakeUnit> one;
        // A list of one, so that the animation passes through the same cache as the pictures.
        one.push_back({unitId, [=, version = settings.animationBakerVersion] {
                           return AnimationKey(folder, assetName, use.collection, version);
                       },
                       [=] {
                           // This writer only gathers what BakeAnimation makes. The assets are
                           // taken out as the unit's result, and WriteCollections adds them to the
                           // real collection later.
                           CollectionWriter scratch(collectionFolder, use.collection);
                           const std::string guid = BakeAnimation(folder, assetName, LabelsOf(use.collection), scratch);
                           return BakedUnit{scratch.TakeAssets(), {{"guid", guid}}};
                       }});
        cache.Bake(one, 1);
        // Must be read before the unit is moved into the list on the next line. A failed unit gets
        // no GUID but is still added, so that Run finds its error.
        if (one[0].error.empty()) units.animations[{use.collection, use.name}] = one[0].result.data.value("guid", "");
        units.Add(std::move(one[0]));
    }
}

// ---------------------------------------------------------------- writing the collections

// The embedded and the remote collection being written; every remote asset carries the
// preload label.
class Collections {
public:
    // Only a reference to the units is kept, so they must outlive this object and be fully baked
    // before it is used.
    Collections(const ContentBakeSettings& settings, const Units& units)
        : m_embedded(settings.embedded, "embedded"), m_remote(settings.remote, "remote"), m_units(units) {}

    // The assets a unit made.
    void AddUnit(const std::string& unitId, const std::string& collection) {
        // Copies each asset, because the units are const here and their results may be read again
        // afterwards.
        for (BakedAsset asset : m_units.Result(unitId).assets) AddAsset(collection, std::move(asset));
    }
    // Returns the asset's GUID.
    std::string AddAsset(const std::string& collection, BakedAsset asset) {
        // Replaces whatever labels the asset had, so the collection alone decides them.
        asset.labels = LabelsOf(collection);
        return (collection == "remote" ? m_remote : m_embedded).Add(std::move(asset));
    }
    // The GUID of the named animation in the collection; nothing when none is named.
    std::optional<std::string> Animation(const std::string& collection, const std::optional<std::string>& name) const {
        // A missing name and a name without a baked GUID look alike to the caller, which then
        // leaves the field out. Run gets here only when no unit has an error, so the animations
        // listed by FindAnimations have their GUIDs.
        if (!name) return std::nullopt;
        const auto at = m_units.animations.find({collection, *name});
        if (at == m_units.animations.end()) return std::nullopt;
        return at->second;
    }
    const Units& Baked() const { return m_units; }

    void Finish() {
        m_embedded.Finish();
        m_remote.Finish();
    }

private:
    CollectionWriter m_embedded;
    CollectionWriter m_remote;
    const Units& m_units;
};

// Adds the level's pictures and its LevelContent; returns its entry in the WorldContent.
Json WriteLevel(const WorldSource& world, const LevelSource& level, Collections& out) {
    const std::string base = world.id + "/" + level.id;
    const BakedUnit& baked = out.Baked().Result(base);
    out.AddUnit(base, world.collection);
    Json lines = Json::array();
    // The names are rebuilt from the count alone: with 3 lines they are line01 to line03. Line
    // pictures have their own scale, unlike the other pictures of the level.
    for (std::size_t k = 0; k < baked.data.at("lines").get<std::size_t>(); ++k)
        lines.push_back(PictureRef(LineName(base, k), ContentBaker::kLinePixelsPerUnit));
    Json waypoints = Json::array();
    for (const auto& p : baked.data.at("waypoints")) {
        const double x = p.at(0).get<double>(), y = p.at(1).get<double>();
        // Moves the origin from the picture's top left corner to its centre and turns y upwards.
        // The centre (half, half) becomes (0, 0), while the corner (0, 0) becomes a negative x and
        // an equally large positive y.
        const double half = LevelPicture::kSide / 2.0;
        waypoints.push_back({Rounded((x - half) / ContentBaker::kPixelsPerUnit),
                             Rounded((half - y) / ContentBaker::kPixelsPerUnit)});
    }
    constexpr double kScale = ContentBaker::kPixelsPerUnit;
    // The JSON type keeps fields in the order they are added, so moving an assignment below
    // changes the written file.
    Json content = {{"chipImage", PictureRef(base + "/chip", kScale)},
                    {"colorImage", PictureRef(base + "/color", kScale)},
                    {"whiteImage", PictureRef(base + "/white", kScale)},
                    {"dottedImage", PictureRef(base + "/dotted", kScale)}};
    if (baked.data.at("decoration").get<bool>()) content["decorationImage"] = PictureRef(base + "/decoration", kScale);
    content["lineImages"] = lines;
    // The picture's own finale is the Skeleton asset added with the unit, so its GUID follows from
    // its name. A named animation is looked up instead, and with neither the field is left out.
    if (baked.data.value("finale", false)) content["endAnimation"] = NameGuid(base + "/finale");
    else if (const auto end = out.Animation(world.collection, level.endAnimation)) content["endAnimation"] = *end;
    content["levelTemplate"] = {{"waypoints", waypoints}};
    content["puzzleCuttingType"] = level.cutting;
    const std::string contentGuid =
        out.AddAsset(world.collection, Data(NameGuid(base), "LevelContent", base, base + "/level.json", content));
    return {{"id", level.id},
            {"whiteIcon", PictureRef(base + "/whiteIcon", kScale)},
            {"completeIcon", PictureRef(base + "/completeIcon", kScale)},
            {"content", contentGuid}};
}

// Adds the world's card, backdrop, levels and WorldContent; returns its entry in the
// WorldCollection.
Json WriteWorld(const WorldSource& world, Collections& out, ContentBakeReport& report) {
    constexpr double kScale = ContentBaker::kPixelsPerUnit;
    out.AddUnit(world.id + "/card", world.collection);
    out.AddUnit(world.id + "/environment", world.collection);
    Json levels = Json::array();
    // Written from the inside out: a level's GUID goes into the WorldContent, whose GUID goes into
    // the entry returned to the caller.
    for (const LevelSource& level : world.levels) {
        levels.push_back(WriteLevel(world, level, out));
        ++report.levels;
    }
    Json worldContent = {{"levels", levels},
                         {"transparency", world.transparency},
                         {"environmentBackground", PictureRef(world.id + "/environment", kScale)}};
    if (const auto backdrop = out.Animation(world.collection, world.environmentAnimation))
        worldContent["environmentAnimation"] = *backdrop;
    const std::string contentGuid = out.AddAsset(
        world.collection, Data(NameGuid(world.id), "WorldContent", world.id, world.id + "/world.json", worldContent));
    Json entry = {{"id", world.id},
                  {"tintColor", ColorJson(world.tintColor)},
                  {"colorTextTop", ColorJson(world.colorTextTop)},
                  {"colorTextBottom", ColorJson(world.colorTextBottom)},
                  {"iconBackground", PictureRef(world.id + "/card", kScale)}};
    if (const auto card = out.Animation(world.collection, world.worldAnimation)) entry["worldAnimation"] = *card;
    entry["content"] = contentGuid;
    return entry;
}

// Adds the themes' pictures and the SeasonList.
void WriteSeasons(const std::vector<SeasonSource>& seasons, Collections& out, ContentBakeReport& report) {
    constexpr double kScale = ContentBaker::kPixelsPerUnit;
    Json list = Json::array();
    for (const SeasonSource& season : seasons) {
        const std::string base = "seasons/" + season.id;
        out.AddUnit(base + "/background", "embedded");
        out.AddUnit(base + "/logo", "embedded");
        Json entry = {{"id", season.id}};
        // Written as day, then month: 24 December becomes [24, 12]. Start and end are independent,
        // and either may be absent.
        if (season.start) entry["start"] = {season.start->day, season.start->month};
        if (season.end) entry["end"] = {season.end->day, season.end->month};
        entry["background"] = PictureRef(base + "/background", kScale);
        entry["logo"] = PictureRef(base + "/logo", kScale);
        if (season.scenery) {
            out.AddUnit(base + "/scenery", "embedded");
            entry["scenery"] = PictureRef(base + "/scenery", kScale);
        }
        if (const auto mascot = out.Animation("embedded", season.mascot)) entry["mascot"] = *mascot;
        list.push_back(std::move(entry));
        ++report.seasons;
    }
    out.AddAsset("embedded",
                 Data(NameGuid("seasons"), "SeasonList", "seasons", "seasons/seasons.json", {{"seasons", list}}));
}

// Adds the screens' pictures and their list, UiPictures: {"pictures": {"<name>": <picture>}}.
void WriteUiPictures(const std::vector<fs::path>& files, Collections& out) {
    // Starts as an object so that an empty folder gives {} and not null.
    Json pictures = Json::object();
    for (const fs::path& file : files) {
        const std::string name = "ui/" + file.stem().string();
        out.AddUnit(name, "embedded");
        // The key is the bare stem while the texture has the "ui/" prefix: play.svg is listed as
        // "play" and refers to "ui/play".
        pictures[file.stem().string()] = PictureRef(name, ContentBaker::kPixelsPerUnit);
    }
    out.AddAsset("embedded", Data(NameGuid("ui"), "UiPictures", "ui", "ui/pictures.json", {{"pictures", pictures}}));
}

void WriteCollections(const Sources& sources, const Units& units, const ContentBakeSettings& settings,
                      ContentBakeReport& report) {
    Collections out(settings, units);
    for (const auto& [id, guid] : units.animations) out.AddUnit(AnimationUnitId(id.first, id.second), id.first);

    // Both arrays exist from the start, so a collection without worlds still gets a list, an empty
    // one.
    std::map<std::string, Json> collectionWorlds{{"embedded", Json::array()}, {"remote", Json::array()}};
    for (const WorldSource& world : sources.worlds) {
        collectionWorlds[world.collection].push_back(WriteWorld(world, out, report));
        ++report.worlds;
    }
    // The two lists share the name "worlds", so a GUID made from the name would be the same for
    // both. They take fixed ids from ContentIds instead.
    out.AddAsset("embedded", Data(std::string(ContentIds::kEmbeddedWorlds), "WorldCollection", "worlds", "worlds.json",
                                  {{"worlds", collectionWorlds["embedded"]}}));
    out.AddAsset("remote", Data(std::string(ContentIds::kRemoteWorlds), "WorldCollection", "worlds", "worlds.json",
                                {{"worlds", collectionWorlds["remote"]}}));
    out.AddAsset("embedded", Data(NameGuid("board"), "PuzzleBoard", "board", "board.json", BoardLayout::Document()));
    if (!sources.seasons.empty()) WriteSeasons(sources.seasons, out, report);
    WriteUiPictures(sources.uiPictures, out);
    // Comes last, after both collections have received their assets.
    out.Finish();
}

}  // namespace

ContentBaker::ContentBaker(ContentBakeSettings settings) : m_settings(std::move(settings)) {
    // Zero or less means one job per hardware thread. hardware_concurrency() may return 0 when the
    // number is unknown, hence the minimum of 1.
    if (m_settings.jobs <= 0) m_settings.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

ContentBakeReport ContentBaker::Run() {
    ContentBakeReport report;
    const Sources sources = ReadSources(m_settings.content, report);
    CheckAnimationsExist(sources.animations, m_settings.content / "animations", report);
    CheckWorldIds(sources.worlds, report);
    // Planning works only on sources without errors. Notes do not stop the run.
    if (!report.errors.empty()) return report;

    const BakeCache cache(m_settings.stamps);
    Units units = PlanPictures(sources, m_settings.style, m_settings.animationBakerVersion);
    cache.Bake(units.list, m_settings.jobs);
    // Comes after the pictures are baked, because it appends its units, already baked, to the same
    // list. In the other order the call above would be handed the animations again.
    BakeAnimations(sources.animations, m_settings, cache, units);
    for (const BakeUnit& unit : units.list) {
        // A failed unit is counted as well, under baked or kept according to its flag.
        if (!unit.error.empty()) report.errors.push_back(unit.error);
        ++(unit.baked ? report.unitsBaked : report.unitsKept);
    }
    // One failed unit is enough to leave the collections unwritten and the cache unpruned.
    if (!report.errors.empty()) return report;

    // A failure while writing becomes an error in the report. The counts of worlds, levels and
    // seasons may then already include those handled before it.
    try {
        WriteCollections(sources, units, m_settings, report);
        std::set<std::string> used;
        // The list holds the animations too by now, so their ids are among those passed to Prune.
        // Leaving them out would present them as no longer used.
        for (const BakeUnit& unit : units.list) used.insert(unit.id);
        cache.Prune(used);
    } catch (const std::exception& error) {
        report.errors.emplace_back(error.what());
    }
    return report;
}

}  // namespace quodra::bake
