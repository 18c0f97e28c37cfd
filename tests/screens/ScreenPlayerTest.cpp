// The bot that goes through the screens, on the real scenes, from the home screen on.
#include "SelfPlay.h"
#include "support/TestPaths.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "screens/AgeGateView.h"
#include "screens/GameView.h"
#include "screens/HomeView.h"
#include "screens/ScreenPlayer.h"
#include "storage/Player.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::RunUntil;

using testing::Showing;

}  // namespace
}  // namespace quodra

namespace quodra {
namespace {

// The level ids of a world, as its source lists them.
std::vector<std::string> SourceLevels(const std::string& world) {
    std::ifstream file(std::filesystem::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds" / world / "world.json");
    const nlohmann::json source = nlohmann::json::parse(file);
    std::vector<std::string> ids;
    for (const nlohmann::json& level : source.at("levels")) ids.push_back(level.at("id").get<std::string>());
    return ids;
}

// The bot from the home screen on: it opens the first world, picks the one picture not yet
// finished (the last), plays it and goes on into the second world, each screen giving back
// what it no longer shows, and never through the parental gate.
TEST(ScreenPlayerTest, PlaysFromTheHomeScreenIntoTheSecondWorld) {
    testing::TestRuntime runtime;
    testing::PreparePointerPath(runtime);
    runtime->Install<AutoplayRequest>();
    testing::PrefsScope prefs;
    testing::StartupScene startup(runtime);
    ASSERT_TRUE(startup.Loaded()) << startup.WhyNot();
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [] { return Showing(HomeView::kViewId); }, 30));
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [] { return !DataProvider::Instance()->RemoteWorldsPending(); }, 30));
    const std::size_t atHome = DataProvider::Instance()->HeldAssets();
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    ASSERT_GE(worlds.size(), 2u);
    const std::vector<std::string> firstLevels = SourceLevels(worlds[0]->ID());
    ASSERT_GE(firstLevels.size(), 2u);
    for (std::size_t i = 0; i + 1 < firstLevels.size(); ++i)
        Player::MarkLevelAsComplete(worlds[0]->ID(), firstLevels[i]);
    UIView* gate = UIManager::Instance()->GetView(AgeGateView::kViewId);
    ASSERT_NE(gate, nullptr);
    int gateOpened = 0;
    gate->OnViewOpened.Subscribe(gate, [&gateOpened] { ++gateOpened; });
    ASSERT_TRUE(RunUntil(runtime, [] { return FindObjectOfType<ScreenPlayer>() != nullptr; }, 60));
    const ScreenPlayer& bot = *FindObjectOfType<ScreenPlayer>();

    const auto playing = [](const std::string& world) {
        const GameView* game = testing::Game();
        return game && game->IsOpened() && game->LoadedGameInfo() && game->LoadedGameInfo()->World()->ID() == world;
    };
    const auto where = [&bot] {
        const UIView* view = UIManager::Instance()->CurrentView();
        return "view " + (view ? view->Id() : std::string("none")) + ", worlds opened " +
               std::to_string(bot.WorldsOpened()) + ", levels started " + std::to_string(bot.LevelsStarted()) +
               ", next levels " + std::to_string(bot.NextLevels());
    };
    // Frames, not wall time: a loaded machine only makes the run slower.
    ASSERT_TRUE(RunUntil(runtime, [&] { return playing(worlds[0]->ID()); }, 60 * 60)) << where();
    EXPECT_EQ(testing::Game()->LoadedGameInfo()->Level()->ID(), firstLevels.back());
    ASSERT_TRUE(RunUntil(runtime, [&] { return playing(worlds[1]->ID()); }, 60 * 60 * 5)) << where();
    EXPECT_EQ(bot.WorldsOpened(), 1);
    EXPECT_EQ(bot.LevelsStarted(), 1);
    EXPECT_EQ(bot.NextLevels(), 1);
    EXPECT_TRUE(Player::HasCompletedLevel(worlds[0]->ID(), firstLevels.back()));
    // The game screen holds the level and its world, nothing of the first world is left.
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), atHome + 2);
    EXPECT_EQ(gateOpened, 0);
    EXPECT_FALSE(gate->IsOpened());
}

}  // namespace
}  // namespace quodra
