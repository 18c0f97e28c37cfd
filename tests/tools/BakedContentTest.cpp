// Baked content as the game loads it: the fixture world baked into a fresh folder (its
// waypoints in world units, its pictures and their scales, and a second bake that only
// redoes what changed), and the build's own bake of content/ (every world there, six
// levels each, every level loading with no error).
#include "BakerTestSupport.h"
#include "ContentBaker.h"
#include "WorldSource.h"
#include "content/ContentIds.h"
#include "content/Level.h"
#include "content/LevelContent.h"
#include "content/PuzzleBoard.h"
#include "content/World.h"
#include "content/WorldCollection.h"
#include "content/WorldContent.h"
#include "platform/core/WholeFile.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/ContentLoadRig.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;
using ::quodra::testing::ContentLoadRig;

// The raw bytes, so that two bakes can be compared for identical output.
std::vector<std::uint8_t> Bytes(const fs::path& path) { return WholeFile::ReadBytes(path).value(); }

// Each test bakes from its own copy of the fixtures, so it may edit a source without touching the
// shared ones. The stamps folder lasts as long as the test: the first Bake finds it empty, and
// later ones can keep units from it.
class FixtureBakeTest : public ::testing::Test {
protected:
    FixtureBakeTest() {
        fs::copy(testing::Fixtures(), m_dir.Path() / "content", fs::copy_options::recursive);
        m_settings.content = m_dir.Path() / "content";
        m_settings.embedded = m_dir.Path() / "out" / "embedded";
        m_settings.remote = m_dir.Path() / "out" / "remote";
        m_settings.stamps = m_dir.Path() / "out" / "stamps";
    }
    // Makes a new ContentBaker on each call with the same settings. Errors become non-fatal
    // failures, so the report still reaches the test and its counts are checked too.
    ContentBakeReport Bake() const {
        ContentBakeReport report = ContentBaker(m_settings).Run();
        for (const std::string& error : report.errors) ADD_FAILURE() << error;
        return report;
    }

    ::quodra::testing::TempDir m_dir;
    ContentBakeSettings m_settings;
};

// Follows the path from the collection to a world, its content and then each level, taking each
// next id from the object just loaded. ASSERT guards what later lines dereference or index; EXPECT
// checks plain values.
TEST_F(FixtureBakeTest, TheGameLoadsTheBakedWorldWithWaypointsInWorldUnits) {
    const ContentBakeReport report = Bake();
    EXPECT_EQ(report.worlds, 1);
    EXPECT_EQ(report.levels, 2);
    ContentLoadRig rig(m_settings.embedded, m_settings.remote);
    ASSERT_EQ(rig.OpenError(), "");

    const auto worlds = rig.Load<WorldCollection>(std::string(ContentIds::kEmbeddedWorlds));
    ASSERT_TRUE(worlds.object) << worlds.error;
    ASSERT_EQ(worlds.object->Worlds().size(), 1u);
    const World& world = *worlds.object->Worlds()[0];
    EXPECT_EQ(world.ID(), "shapes");
    EXPECT_NEAR(world.TintColor().b, 0.9f, 1e-6f);
    ASSERT_NE(world.IconBackground(), nullptr);
    EXPECT_EQ(world.IconBackground()->GetTexture()->Width(), 512);

    const auto content = rig.Load<WorldContent>(world.Content().AssetGUID());
    ASSERT_TRUE(content.object) << content.error;
    ASSERT_EQ(content.object->Levels().size(), 2u);
    EXPECT_EQ(content.object->Levels()[0]->ID(), "square");
    EXPECT_EQ(content.object->Levels()[0]->WhiteIcon()->GetTexture()->Width(), 256);
    EXPECT_EQ(content.object->EnvironmentBackground()->GetTexture()->Width(), 2048);
    EXPECT_EQ(content.object->EnvironmentBackground()->GetTexture()->Height(), 1152);
    EXPECT_FLOAT_EQ(content.object->Transparency(), 0.3f);

    const auto square = rig.Load<LevelContent>(content.object->Levels()[0]->Content().AssetGUID());
    ASSERT_TRUE(square.object) << square.error;
    // The fixture square runs from 212 to 812 pixels: 3 units either side of the middle, y up.
    const std::vector<Vector2> expected = {{-3, 3}, {0, 3}, {3, 3}, {3, 0}, {3, -3}, {0, -3}, {-3, -3}, {-3, 0}, {-3, 3}};
    // The middle lies at 512, halfway between 212 and 812, and 300 pixels make 3 units: (212 -
    // 512) / 100 = -3. Pixel y grows downwards, so the top edge becomes +3. The path starts at the
    // upper left, visits the middle of each side and ends by repeating its first point.
    const std::vector<Vector2>& waypoints = square.object->LevelTemplate().Waypoints();
    // Fatal, since the loop below indexes waypoints by the length of expected.
    ASSERT_EQ(waypoints.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(waypoints[k].x, expected[k].x, 1e-4f) << "waypoint " << k;
        EXPECT_NEAR(waypoints[k].y, expected[k].y, 1e-4f) << "waypoint " << k;
    }
    // Nine waypoints have eight stretches between neighbours, and eight line images are expected.
    ASSERT_EQ(square.object->LineImages().size(), 8u);
    // A line image of 512 pixels at 50 per unit is 10.24 units wide, the same as the colour
    // image's 1024 pixels at 100 per unit. Half the resolution thus covers the same area, and a
    // wrong scale would put the two out of register.
    EXPECT_FLOAT_EQ(square.object->LineImages()[0]->PixelsPerUnit(), 50.0f);
    EXPECT_EQ(square.object->LineImages()[0]->GetTexture()->Width(), 512);
    EXPECT_FLOAT_EQ(square.object->ColorImage()->PixelsPerUnit(), 100.0f);
    EXPECT_EQ(square.object->ColorImage()->GetTexture()->Width(), 1024);
    EXPECT_EQ(square.object->ChipImage()->GetTexture()->Width(), 128);
    EXPECT_EQ(square.object->PuzzleCuttingType(), PuzzleCuttingTypes::SixPiecePortrait);
    // The square has no decoration and the circle below has one, so both the null and the loaded
    // case are covered.
    EXPECT_EQ(square.object->DecorationImage(), nullptr);

    const auto circle = rig.Load<LevelContent>(content.object->Levels()[1]->Content().AssetGUID());
    ASSERT_TRUE(circle.object) << circle.error;
    EXPECT_EQ(circle.object->LineImages().size(), 12u);
    // The circle's path starts at its rightmost point, 3 units from the middle and level with it.
    EXPECT_NEAR(circle.object->LevelTemplate().Waypoints()[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(circle.object->LevelTemplate().Waypoints()[0].y, 0.0f, 1e-4f);
    EXPECT_NE(circle.object->DecorationImage(), nullptr);
    EXPECT_EQ(circle.object->PuzzleCuttingType(), PuzzleCuttingTypes::FivePieceLandscapeTop);

    EXPECT_EQ(NameGuid("board"), PuzzleBoard::kGuid) << "the game reads the board by this id";
    const auto board = rig.Load<PuzzleBoard>(NameGuid("board"));
    ASSERT_TRUE(board.object) << board.error;
    EXPECT_GE(board.object->Spots().size(), PuzzleBoard::kMinimumSpots);
}

// Bakes three times into the same folders: from nothing, with no change, and with one edited
// level. The counts must add up to the same four units each time.
TEST_F(FixtureBakeTest, ASecondBakeRedoesOnlyWhatChanged) {
    const ContentBakeReport first = Bake();
    EXPECT_EQ(first.unitsKept, 0);
    EXPECT_EQ(first.unitsBaked, 4) << "two levels, the card and the backdrop";
    const fs::path catalogue = m_settings.embedded / "catalogue.json";
    const std::vector<std::uint8_t> before = Bytes(catalogue);
    const fs::path squareColor = m_settings.embedded / "shapes" / "square" / "color.png";
    // Taken after the first bake and compared after the third, so neither of the later bakes may
    // rewrite this file.
    const auto squareTime = fs::last_write_time(squareColor);

    const ContentBakeReport second = Bake();
    EXPECT_EQ(second.unitsBaked, 0);
    EXPECT_EQ(second.unitsKept, 4);
    EXPECT_EQ(Bytes(catalogue), before) << "the same sources give the same bytes";

    // One picture changes: only its level is baked again, and only its files rewritten.
    const fs::path circle = m_settings.content / "worlds" / "shapes" / "levels" / "circle.svg";
    std::string text;
    {
        const std::vector<std::uint8_t> bytes = Bytes(circle);
        text.assign(bytes.begin(), bytes.end());
    }
    const std::string from = "fill=\"#4aa3e8\"";
    // Only the first match is replaced. If the fixture lost this colour, find would return npos
    // and replace would throw, so the test cannot pass without an edit. Both strings have the same
    // length, so the file's size does not change and only its contents can give the edit away.
    text.replace(text.find(from), from.size(), "fill=\"#f0a020\"");
    // The temporary stream is closed at the end of the statement, so the new text is in the file
    // before the next bake reads it.
    std::ofstream(circle, std::ios::binary | std::ios::trunc) << text;
    const ContentBakeReport third = Bake();
    EXPECT_EQ(third.unitsBaked, 1);
    EXPECT_EQ(third.unitsKept, 3);
    // Editing one level must show in the catalogue as well, although the other three units are
    // kept.
    EXPECT_NE(Bytes(catalogue), before);
    EXPECT_EQ(fs::last_write_time(squareColor), squareTime) << "an unchanged picture is not written again";
}

// ---------------------------------------------------------------- the build's own bake

struct SourceWorld {
    std::string id;
    // Used as a map key, to be compared with the "embedded" and "remote" worlds that were loaded.
    std::string collection;
};

// Reads the worlds from the sources and not from the bake, which gives the test below an
// independent list to compare with. Entries without a world.json are passed over. The directory's
// order is unspecified, which does no harm as the caller puts the ids into sets.
std::vector<SourceWorld> SourceWorlds() {
    std::vector<SourceWorld> worlds;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds"))
        if (fs::exists(entry.path() / "world.json")) {
            const WorldSource world = WorldSource::Read(entry.path() / "world.json");
            worlds.push_back({world.id, world.collection});
        }
    return worlds;
}

// Loads both collections through one rig, gathers the world ids and counts the levels, then
// compares them with the sources. A world that was left out of the bake is therefore noticed, as
// well as one that fails to load.
TEST(BuiltContentTest, EveryWorldAndLevelOfTheBuildLoadsThroughTheGamesLoader) {
    const fs::path embedded = fs::path(QUODRA_TEST_ASSETS_DIR) / "content";
    const fs::path remote = QUODRA_TEST_REMOTE_CONTENT_DIR;
    ASSERT_TRUE(fs::exists(embedded / "catalogue.json")) << "the build bakes the content before the tests";
    ASSERT_TRUE(fs::exists(remote / "catalogue.json"));
    // The remote collection as a download would leave it in the cache.
    ::quodra::testing::TempDir cache;
    // The rig is given this copy, not the build's own remote folder.
    fs::copy(remote, cache.Path() / "remote", fs::copy_options::recursive);
    ContentLoadRig rig(embedded, cache.Path() / "remote");
    ASSERT_EQ(rig.OpenError(), "");

    std::map<std::string, std::set<std::string>> baked;  // collection -> world ids
    int levels = 0;
    for (const auto& [collection, guid] : {std::pair{"embedded", ContentIds::kEmbeddedWorlds},
                                           std::pair{"remote", ContentIds::kRemoteWorlds}}) {
        // Together with the trace of the world's id below, this names the place in any failure
        // reported inside the loops.
        SCOPED_TRACE(collection);
        const auto worlds = rig.Load<WorldCollection>(std::string(guid));
        ASSERT_TRUE(worlds.object) << worlds.error;
        for (const auto& world : worlds.object->Worlds()) {
            SCOPED_TRACE(world->ID());
            baked[collection].insert(world->ID());
            const auto content = rig.Load<WorldContent>(world->Content().AssetGUID());
            ASSERT_TRUE(content.object) << content.error;
            EXPECT_EQ(content.object->Levels().size(), 6u);
            for (const auto& level : content.object->Levels()) {
                const auto loaded = rig.Load<LevelContent>(level->Content().AssetGUID());
                // Not fatal, unlike the checks above it: one broken level is reported by its id
                // and the rest are still tried. The waypoint checks then need the test for null.
                EXPECT_TRUE(loaded.object) << level->ID() << ": " << loaded.error;
                if (loaded.object) {
                    const std::size_t count = loaded.object->LevelTemplate().Waypoints().size();
                    // Both limits are allowed: 8 and 16 waypoints pass, 7 and 17 fail.
                    EXPECT_GE(count, 8u) << level->ID();
                    EXPECT_LE(count, 16u) << level->ID();
                }
                // Counts levels that failed to load too, so the total below speaks only of how
                // many the worlds list.
                ++levels;
            }
        }
    }
    std::map<std::string, std::set<std::string>> sources;
    for (const SourceWorld& world : SourceWorlds()) sources[world.collection].insert(world.id);
    // Comparing whole sets finds a missing world as well as one with no source. A collection
    // without worlds gives an empty set on either side, as operator[] creates it.
    EXPECT_EQ(baked["embedded"], sources["embedded"]);
    EXPECT_EQ(baked["remote"], sources["remote"]);
    // With two embedded worlds and one remote, for example, 18 levels are expected.
    EXPECT_EQ(levels, 6 * static_cast<int>(sources["embedded"].size() + sources["remote"].size()));

    // The board is not reached through a world, so it is loaded by the id made from its name.
    const auto board = rig.Load<PuzzleBoard>(NameGuid("board"));
    ASSERT_TRUE(board.object) << board.error;
    EXPECT_GE(board.object->Spots().size(), PuzzleBoard::kMinimumSpots);
}

}  // namespace
}  // namespace quodra::bake
