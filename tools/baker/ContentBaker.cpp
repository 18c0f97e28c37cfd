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
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kCardSide = 512;
constexpr int kBackdropWidth = 2048;
constexpr int kBackdropHeight = 1152;
constexpr int kLogoSide = 1024;     // the longer side
constexpr int kScenerySide = 2048;  // the longer side

BakedAsset Texture(const std::string& name, const Image& image) {
    return {NameGuid(name), "Texture", name, {}, {{name + ".png", SvgRenderer::EncodePng(image)}}};
}

BakedAsset Data(const std::string& guid, const std::string& type, const std::string& name, const std::string& path,
                const Json& document) {
    const std::string text = document.dump(2) + "\n";
    return {guid, type, name, {}, {{path, std::vector<std::uint8_t>(text.begin(), text.end())}}};
}

Json PictureRef(const std::string& name, double pixelsPerUnit) {
    return {{"texture", NameGuid(name)}, {"pixelsPerUnit", pixelsPerUnit}, {"pivot", {0.5, 0.5}}};
}

Json ColorJson(const std::array<double, 4>& rgba) { return Json::array({rgba[0], rgba[1], rgba[2], rgba[3]}); }

double Rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

std::string StyleText(const PictureStyle& s) {
    return Json{s.lineWidth, s.dotRadius, s.dotSpacing, s.contourAllowance, s.lineSide, s.chipSide, s.iconSide}.dump();
}

// Where a world, a level or a theme names an animation, for the messages about it.
struct AnimationUse {
    std::string collection;
    std::string name;
    fs::path file;
    std::string element;
};

std::string AnimationAssetName(const std::string& collection, const std::string& name) {
    return (collection == "remote" ? "remote/animations/" : "animations/") + name;
}

}  // namespace

ContentBaker::ContentBaker(ContentBakeSettings settings) : m_settings(std::move(settings)) {
    if (m_settings.jobs <= 0) m_settings.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

ContentBakeReport ContentBaker::Run() {
    ContentBakeReport report;
    const auto fail = [&](const std::exception& error) { report.errors.emplace_back(error.what()); };

    // ---- sources
    std::vector<WorldSource> worlds;
    const fs::path worldsFolder = m_settings.content / "worlds";
    std::vector<fs::path> folders;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(worldsFolder, ec))
        if (entry.is_directory()) folders.push_back(entry.path());
    if (ec) report.notes.push_back(worldsFolder.string() + ": there is no worlds folder; no world is baked");
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const fs::path file = folder / "world.json";
        if (!fs::exists(file)) {
            report.notes.push_back(folder.string() + ": no world.json yet; the folder is left out");
            continue;
        }
        try {
            WorldSource world = WorldSource::Read(file);
            if (world.id != folder.filename().string())
                throw BakeError(file, "id", "the world id \"" + world.id + "\" differs from its folder's name \"" +
                                                folder.filename().string() + "\"");
            worlds.push_back(std::move(world));
        } catch (const std::exception& error) {
            fail(error);
        }
    }
    std::sort(worlds.begin(), worlds.end(), [](const WorldSource& a, const WorldSource& b) {
        return a.collection != b.collection ? a.collection < b.collection
                                            : (a.order != b.order ? a.order < b.order : a.id < b.id);
    });

    std::vector<SeasonSource> seasons;
    const fs::path seasonsFile = m_settings.content / "seasons" / "seasons.json";
    if (fs::exists(seasonsFile)) {
        try {
            seasons = SeasonSource::ReadList(seasonsFile);
        } catch (const std::exception& error) {
            fail(error);
        }
    } else {
        report.notes.push_back(seasonsFile.string() + ": no seasonal themes yet; the SeasonList is left out");
    }

    // ---- animations named anywhere, each baked once per collection
    std::vector<AnimationUse> uses;
    for (const WorldSource& world : worlds) {
        if (world.worldAnimation) uses.push_back({world.collection, *world.worldAnimation, world.file, "worldAnimation"});
        if (world.environmentAnimation)
            uses.push_back({world.collection, *world.environmentAnimation, world.file, "environmentAnimation"});
        for (std::size_t i = 0; i < world.levels.size(); ++i)
            if (world.levels[i].endAnimation)
                uses.push_back({world.collection, *world.levels[i].endAnimation, world.file,
                                "levels[" + std::to_string(i) + "].endAnimation"});
    }
    for (std::size_t i = 0; i < seasons.size(); ++i)
        uses.push_back({"embedded", seasons[i].mascot, seasonsFile, "[" + std::to_string(i) + "].mascot"});
    const fs::path animationsFolder = m_settings.content / "animations";
    for (const AnimationUse& use : uses)
        if (!fs::is_directory(animationsFolder / use.name))
            report.errors.push_back(BakeError(use.file, use.element, "there is no animation \"" + use.name + "\" (" +
                                                                           (animationsFolder / use.name).string() + ")")
                                        .what());

    // ---- world ids are the keys of the players' progress: unique across both collections
    std::map<std::string, fs::path> worldIds;
    for (const WorldSource& world : worlds)
        if (!worldIds.emplace(world.id, world.file).second)
            report.errors.push_back(BakeError(world.file, "id", "the world id \"" + world.id + "\" is also in " +
                                                                    worldIds[world.id].string())
                                        .what());
    if (!report.errors.empty()) return report;

    // ---- units of work
    const BakeCache cache(m_settings.stamps);
    const std::string style = StyleText(m_settings.style);
    std::vector<BakeUnit> units;
    std::map<std::string, std::size_t> unitAt;
    const auto addUnit = [&](BakeUnit unit) {
        unitAt[unit.id] = units.size();
        units.push_back(std::move(unit));
    };
    const auto fileKey = [](std::string kind, std::string name, fs::path file, std::string extra = {}) {
        return [=] {
            return Sha256().Field(kVersion).Field(kind).Field(name).Field(extra).Update(BakeFiles::ReadBytes(file)).Hex();
        };
    };
    const auto pictureUnit = [&](const std::string& name, const fs::path& file, int width, int height) {
        addUnit({name, fileKey("picture", name, file, std::to_string(width) + "x" + std::to_string(height)),
                 [=] { return BakedUnit{{Texture(name, SvgRenderer::RenderFile(file, width, height))}, {}}; }});
    };
    const auto proportionalUnit = [&](const std::string& name, const fs::path& file, int side) {
        addUnit({name, fileKey("proportional", name, file, std::to_string(side)),
                 [=] { return BakedUnit{{Texture(name, SvgRenderer::RenderFileProportional(file, side))}, {}}; }});
    };
    for (const WorldSource& world : worlds) {
        pictureUnit(world.id + "/card", world.card, kCardSide, kCardSide);
        pictureUnit(world.id + "/environment", world.environment, kBackdropWidth, kBackdropHeight);
        for (const LevelSource& level : world.levels) {
            const std::string base = world.id + "/" + level.id;
            const PictureStyle pictureStyle = m_settings.style;
            addUnit({base, fileKey("level", base, level.picture, style), [base, file = level.picture, pictureStyle] {
                         const LevelPictures pictures = PictureBaker::Bake(LevelPicture::Read(file), pictureStyle);
                         BakedUnit unit;
                         unit.assets.push_back(Texture(base + "/color", pictures.color));
                         unit.assets.push_back(Texture(base + "/white", pictures.white));
                         unit.assets.push_back(Texture(base + "/dotted", pictures.dotted));
                         for (std::size_t k = 0; k < pictures.lines.size(); ++k) {
                             const std::string number = (k < 9 ? "0" : "") + std::to_string(k + 1);
                             unit.assets.push_back(Texture(base + "/line" + number, pictures.lines[k]));
                         }
                         unit.assets.push_back(Texture(base + "/chip", pictures.chip));
                         unit.assets.push_back(Texture(base + "/whiteIcon", pictures.whiteIcon));
                         unit.assets.push_back(Texture(base + "/completeIcon", pictures.completeIcon));
                         if (pictures.decoration) unit.assets.push_back(Texture(base + "/decoration", *pictures.decoration));
                         Json waypoints = Json::array();
                         for (const Point p : pictures.waypoints) waypoints.push_back({p.x, p.y});
                         unit.data = {{"waypoints", waypoints},
                                      {"lines", pictures.lines.size()},
                                      {"decoration", pictures.decoration.has_value()}};
                         return unit;
                     }});
        }
    }
    for (const SeasonSource& season : seasons) {
        const std::string base = "seasons/" + season.id;
        pictureUnit(base + "/background", season.background, kBackdropWidth, kBackdropHeight);
        proportionalUnit(base + "/logo", season.logo, kLogoSide);
        if (season.scenery) proportionalUnit(base + "/scenery", *season.scenery, kScenerySide);
    }
    cache.Bake(units, m_settings.jobs);

    // Animations run one at a time: their baker's own code decides what it shares.
    std::map<std::pair<std::string, std::string>, std::string> animationGuids;
    {
        for (const AnimationUse& use : uses) {
            const auto id = std::make_pair(use.collection, use.name);
            if (animationGuids.contains(id) || unitAt.contains("animation:" + use.collection + ":" + use.name)) continue;
            const std::string assetName = AnimationAssetName(use.collection, use.name);
            const fs::path folder = animationsFolder / use.name;
            const std::vector<std::string> labels =
                use.collection == "remote" ? std::vector<std::string>{std::string(ContentIds::kPreloadLabel)} : std::vector<std::string>{};
            const fs::path collectionFolder = use.collection == "remote" ? m_settings.remote : m_settings.embedded;
            std::vector<BakeUnit> one;
            one.push_back({"animation:" + use.collection + ":" + use.name,
                           [=, this] {
                               std::vector<fs::path> files;
                               for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                                   if (entry.is_regular_file()) files.push_back(entry.path());
                               std::sort(files.begin(), files.end());
                               Sha256 hash;
                               hash.Field(kVersion).Field(m_settings.animationBakerVersion).Field("animation");
                               hash.Field(assetName).Field(use.collection);
                               for (const fs::path& file : files)
                                   hash.Field(fs::relative(file, folder).generic_string()).Field(Sha256::Of(BakeFiles::ReadBytes(file)));
                               return hash.Hex();
                           },
                           [=, this] {
                               CollectionWriter scratch(collectionFolder, use.collection);
                               const std::string guid = BakeAnimation(folder, assetName, labels, scratch);
                               return BakedUnit{scratch.TakeAssets(), {{"guid", guid}}};
                           }});
            cache.Bake(one, 1);
            if (one[0].error.empty()) animationGuids[id] = one[0].result.data.value("guid", "");
            addUnit(std::move(one[0]));
        }
    }
    for (const BakeUnit& unit : units) {
        if (!unit.error.empty()) report.errors.push_back(unit.error);
        ++(unit.baked ? report.unitsBaked : report.unitsKept);
    }
    if (!report.errors.empty()) return report;

    // ---- the collections
    CollectionWriter embedded(m_settings.embedded, "embedded");
    CollectionWriter remote(m_settings.remote, "remote");
    const auto labelsOf = [](const std::string& collection) {
        return collection == "remote" ? std::vector<std::string>{std::string(ContentIds::kPreloadLabel)} : std::vector<std::string>{};
    };
    try {
        const auto addUnitAssets = [&](const std::string& unitId, const std::string& collection) {
            CollectionWriter& writer = collection == "remote" ? remote : embedded;
            for (BakedAsset asset : units[unitAt.at(unitId)].result.assets) {
                asset.labels = labelsOf(collection);
                writer.Add(std::move(asset));
            }
        };
        const auto addData = [&](const std::string& collection, BakedAsset asset) {
            asset.labels = labelsOf(collection);
            return (collection == "remote" ? remote : embedded).Add(std::move(asset));
        };
        const auto animation = [&](const std::string& collection, const std::optional<std::string>& name)
            -> std::optional<std::string> {
            if (!name) return std::nullopt;
            const auto at = animationGuids.find({collection, *name});
            if (at == animationGuids.end()) return std::nullopt;
            return at->second;
        };
        for (const auto& [id, guid] : animationGuids)
            addUnitAssets("animation:" + id.first + ":" + id.second, id.first);

        std::map<std::string, Json> collectionWorlds{{"embedded", Json::array()}, {"remote", Json::array()}};
        for (const WorldSource& world : worlds) {
            addUnitAssets(world.id + "/card", world.collection);
            addUnitAssets(world.id + "/environment", world.collection);
            Json levels = Json::array();
            for (const LevelSource& level : world.levels) {
                const std::string base = world.id + "/" + level.id;
                const BakeUnit& unit = units[unitAt.at(base)];
                addUnitAssets(base, world.collection);
                Json lines = Json::array();
                for (std::size_t k = 0; k < unit.result.data.at("lines").get<std::size_t>(); ++k)
                    lines.push_back(PictureRef(base + "/line" + (k < 9 ? "0" : "") + std::to_string(k + 1),
                                               kLinePixelsPerUnit));
                Json waypoints = Json::array();
                for (const auto& p : unit.result.data.at("waypoints")) {
                    const double x = p.at(0).get<double>(), y = p.at(1).get<double>();
                    const double half = LevelPicture::kSide / 2.0;
                    waypoints.push_back({Rounded((x - half) / kPixelsPerUnit), Rounded((half - y) / kPixelsPerUnit)});
                }
                Json content = {{"chipImage", PictureRef(base + "/chip", kPixelsPerUnit)},
                                {"colorImage", PictureRef(base + "/color", kPixelsPerUnit)},
                                {"whiteImage", PictureRef(base + "/white", kPixelsPerUnit)},
                                {"dottedImage", PictureRef(base + "/dotted", kPixelsPerUnit)}};
                if (unit.result.data.at("decoration").get<bool>())
                    content["decorationImage"] = PictureRef(base + "/decoration", kPixelsPerUnit);
                content["lineImages"] = lines;
                if (const auto end = animation(world.collection, level.endAnimation)) content["endAnimation"] = *end;
                content["levelTemplate"] = {{"waypoints", waypoints}};
                content["puzzleCuttingType"] = level.cutting;
                const std::string contentGuid =
                    addData(world.collection, Data(NameGuid(base), "LevelContent", base, base + "/level.json", content));
                levels.push_back({{"id", level.id},
                                  {"whiteIcon", PictureRef(base + "/whiteIcon", kPixelsPerUnit)},
                                  {"completeIcon", PictureRef(base + "/completeIcon", kPixelsPerUnit)},
                                  {"content", contentGuid}});
                ++report.levels;
            }
            Json worldContent = {{"levels", levels},
                                 {"transparency", world.transparency},
                                 {"environmentBackground", PictureRef(world.id + "/environment", kPixelsPerUnit)}};
            if (const auto backdrop = animation(world.collection, world.environmentAnimation))
                worldContent["environmentAnimation"] = *backdrop;
            const std::string contentGuid = addData(
                world.collection, Data(NameGuid(world.id), "WorldContent", world.id, world.id + "/world.json", worldContent));
            Json entry = {{"id", world.id},
                          {"tintColor", ColorJson(world.tintColor)},
                          {"colorTextTop", ColorJson(world.colorTextTop)},
                          {"colorTextBottom", ColorJson(world.colorTextBottom)},
                          {"iconBackground", PictureRef(world.id + "/card", kPixelsPerUnit)}};
            if (const auto card = animation(world.collection, world.worldAnimation)) entry["worldAnimation"] = *card;
            entry["content"] = contentGuid;
            collectionWorlds[world.collection].push_back(std::move(entry));
            ++report.worlds;
        }
        addData("embedded", Data(std::string(ContentIds::kEmbeddedWorlds), "WorldCollection", "worlds", "worlds.json",
                                 {{"worlds", collectionWorlds["embedded"]}}));
        addData("remote", Data(std::string(ContentIds::kRemoteWorlds), "WorldCollection", "worlds", "worlds.json",
                               {{"worlds", collectionWorlds["remote"]}}));
        addData("embedded", Data(NameGuid("board"), "PuzzleBoard", "board", "board.json", BoardLayout::Document()));

        if (!seasons.empty()) {
            Json list = Json::array();
            for (const SeasonSource& season : seasons) {
                const std::string base = "seasons/" + season.id;
                addUnitAssets(base + "/background", "embedded");
                addUnitAssets(base + "/logo", "embedded");
                Json entry = {{"id", season.id}};
                if (season.start) entry["start"] = {season.start->day, season.start->month};
                if (season.end) entry["end"] = {season.end->day, season.end->month};
                entry["background"] = PictureRef(base + "/background", kPixelsPerUnit);
                entry["logo"] = PictureRef(base + "/logo", kPixelsPerUnit);
                if (season.scenery) {
                    addUnitAssets(base + "/scenery", "embedded");
                    entry["scenery"] = PictureRef(base + "/scenery", kPixelsPerUnit);
                }
                if (const auto mascot = animation("embedded", season.mascot)) entry["mascot"] = *mascot;
                list.push_back(std::move(entry));
                ++report.seasons;
            }
            addData("embedded", Data(NameGuid("seasons"), "SeasonList", "seasons", "seasons/seasons.json",
                                     {{"seasons", list}}));
        }
        embedded.Finish();
        remote.Finish();
        std::set<std::string> used;
        for (const BakeUnit& unit : units) used.insert(unit.id);
        cache.Prune(used);
    } catch (const std::exception& error) {
        fail(error);
    }
    return report;
}

}  // namespace quodra::bake
