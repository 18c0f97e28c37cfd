// Every level the game ships, downloadable ones included (served by a real nginx from this
// build's remote collection), played by --autoplay on the real scenes through the input
// system from the first chip to the end-of-level buttons: the dot-to-dot joined tap by tap,
// the picture painted until more than 90 % of it shows, every jigsaw piece dragged to its
// place, the finale, and the level recorded in the player's progress, with nothing logged
// as an error.
#include "NginxHttpServer.h"
#include "SelfPlay.h"
#include "content/Level.h"
#include "content/LevelContent.h"
#include "content/World.h"
#include "gameplay/AutoPlayer.h"
#include "gameplay/CheckTransparency.h"
#include "gameplay/MissionOne.h"
#include "gameplay/MissionThree.h"
#include "gameplay/Missions.h"
#include "gameplay/PuzzleCreator.h"
#include "gameplay/ScratchArea.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "screens/GameView.h"
#include "storage/Player.h"
#include "storage/PrefsScope.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using testing::RunUntil;

struct BakedLevel {
    std::string world;
    std::string level;
    std::string Name() const { return world + "/" + level; }
};

void PrintTo(const BakedLevel& baked, std::ostream* out) { *out << baked.Name(); }

// The worlds' sources list their levels; the bake turns every one into a level.
std::vector<BakedLevel> BakedLevels() {
    std::vector<std::pair<int, fs::path>> worlds;
    for (const auto& entry : fs::directory_iterator(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds")) {
        std::ifstream file(entry.path() / "world.json");
        const nlohmann::json world = nlohmann::json::parse(file, nullptr, false);
        if (!world.is_discarded()) worlds.emplace_back(world.value("order", 0), entry.path());
    }
    std::sort(worlds.begin(), worlds.end());
    std::vector<BakedLevel> levels;
    for (const auto& [order, folder] : worlds) {
        std::ifstream file(folder / "world.json");
        const nlohmann::json world = nlohmann::json::parse(file);
        for (const nlohmann::json& level : world.at("levels"))
            levels.push_back({world.at("id").get<std::string>(), level.at("id").get<std::string>()});
    }
    return levels;
}

class SelfPlayedLevelTest : public ::testing::TestWithParam<BakedLevel> {
protected:
    // One web server for the whole suite: this build's downloadable collection.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<testing::TempDir>();
        // The collection lies under <site>/<bucket>/latest, as the game asks for it.
        const fs::path site = fs::path(QUODRA_TEST_REMOTE_CONTENT_DIR).parent_path().parent_path();
        s_nginx = std::make_unique<testing::NginxHttpServer>(site, s_folder->Path() / "nginx");
    }
    static void TearDownTestSuite() {
        s_nginx.reset();
        s_folder.reset();
    }

    static std::unique_ptr<testing::TempDir> s_folder;
    static std::unique_ptr<testing::NginxHttpServer> s_nginx;
};

std::unique_ptr<testing::TempDir> SelfPlayedLevelTest::s_folder;
std::unique_ptr<testing::NginxHttpServer> SelfPlayedLevelTest::s_nginx;

bool AnyPixelShows(const Texture& picture, const TextureRect& rect) {
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x)
            if (picture.GetPixel(x, y).a > 0.0f) return true;
    return false;
}

bool BoardShown() {
    Missions* missions = FindObjectOfType<Missions>();
    return missions && missions->m_puzzleCreator && missions->m_puzzleCreator->ActiveSelf();
}

TEST_P(SelfPlayedLevelTest, PlaysFromTheFirstChipToTheEndOfLevelButtons) {
    ASSERT_TRUE(s_nginx->Running()) << s_nginx->Error();
    const BakedLevel& baked = GetParam();
    LogCapture log;
    testing::TestRuntime runtime;
    testing::PrepareSelfPlay(runtime, baked.Name());
    testing::PrefsScope prefs;
    testing::StartupScene startup(runtime, false, s_nginx->Url());
    ASSERT_TRUE(startup.Loaded()) << startup.WhyNot();

    ASSERT_TRUE(RunUntil(runtime, [] { return FindObjectOfType<AutoPlayer>() != nullptr; }, 600));
    AutoPlayer& player = *FindObjectOfType<AutoPlayer>();
    Missions& missions = *FindObjectOfType<Missions>();
    // A downloadable world's level waits for the download.
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [&] { return missions.LoadedGameInfo().has_value(); }, 60));
    const GameInfo& game = *missions.LoadedGameInfo();
    EXPECT_EQ(game.World()->ID(), baked.world);
    EXPECT_EQ(game.Level()->ID(), baked.level);
    const std::size_t waypoints = game.LevelContent().LevelTemplate().Waypoints().size();

    // The dot-to-dot: a tap on every waypoint, and no more.
    ASSERT_TRUE(RunUntil(runtime, [&] { return player.m_scratchArea->IsSetUp(); }, 60 * 60))
        << player.Taps() << " taps of " << waypoints;
    EXPECT_EQ(player.Taps(), static_cast<int>(waypoints));

    // The colouring, until the jigsaw's board shows.
    const CheckTransparency& coverage = *player.m_scratchArea->m_checkTransparency;
    ASSERT_TRUE(RunUntil(runtime, BoardShown, 60 * 60))
        << player.Strokes() << " strokes, " << coverage.PaintedPixels() << " of " << coverage.NonTransparentPixels()
        << " pixels painted";
    EXPECT_TRUE(CheckTransparency::IsCovered(coverage.PaintedPixels(), coverage.NonTransparentPixels()));
    EXPECT_GE(player.Strokes(), 2);

    // The jigsaw: a drag for each piece, then the finale and the game screen's buttons.
    GameView& view = *testing::Game();
    ASSERT_TRUE(RunUntil(runtime, [&] { return view.nextLevelButton->ActiveSelf(); }, 60 * 60))
        << player.Drags() << " drags, " << player.m_puzzleCreator->Pieces().size() << " pieces left";
    EXPECT_TRUE(view.resetButton->ActiveSelf());
    EXPECT_TRUE(view.returnButton->ActiveSelf());
    // A piece cut from a clear corner of the picture counts as placed from the start.
    const Texture& picture = *game.LevelContent().ColorImage()->GetTexture();
    int shown = 0;
    for (const PuzzleCreator::Cut& cut : PuzzleCreator::Cutting(game.LevelContent().PuzzleCuttingType(),
                                                                 static_cast<float>(picture.Width()),
                                                                 static_cast<float>(picture.Height())))
        shown += AnyPixelShows(picture, cut.rect);
    // One drag a piece; now and then one more, when a drag ends without the snap and the
    // piece is dragged again from where it was let go.
    EXPECT_GE(player.Drags(), shown);
    EXPECT_LE(player.Drags(), shown + 2);
    EXPECT_TRUE(player.m_missionThree->IsOver());
    EXPECT_TRUE(Player::HasCompletedLevel(baked.world, baked.level));
    ASSERT_TRUE(RunUntil(runtime, [&] { return player.TappedFinale(); }, 120));

    for (const std::string& line : log.Messages(LogLevel::Error)) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SelfPlayedLevelTest, ::testing::ValuesIn(BakedLevels()),
                         [](const ::testing::TestParamInfo<BakedLevel>& info) {
                             return info.param.world + "_" + info.param.level;
                         });

}  // namespace
}  // namespace quodra
