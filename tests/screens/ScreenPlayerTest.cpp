// The bot that goes through the screens, on the real scenes, from the home screen on.
#include "SelfPlay.h"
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

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::RunUntil;

bool Showing(const char* id) {
    const UIView* view = UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr;
    return view && view->Id() == id && view->IsOpened();
}

}  // namespace
}  // namespace quodra

namespace quodra {
namespace {

// The bot from the home screen on: the first world's pictures one after the other, then
// on into the second world, each screen giving back what it no longer shows, and never
// through the parental gate.
TEST(ScreenPlayerTest, PlaysFromTheHomeScreenIntoTheSecondWorld) {
    testing::TestRuntime runtime;
    testing::PreparePointerPath(runtime);
    runtime->Install<AutoplayRequest>();
    testing::PrefsScope prefs;
    testing::StartupScene startup(runtime);
    ASSERT_TRUE(startup.Loaded()) << startup.WhyNot();
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [] { return Showing(HomeView::kViewId); }, 30));
    const std::size_t atHome = DataProvider::Instance()->HeldAssets();
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    ASSERT_GE(worlds.size(), 2u);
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
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [&] { return playing(worlds[0]->ID()); }, 60));
    EXPECT_EQ(bot.WorldsOpened(), 1) << "before the first level";
    std::vector<std::string> firstLevels;
    for (const auto& level : testing::Game()->LoadedGameInfo()->WorldContent().Levels()) firstLevels.push_back(level->ID());
    ASSERT_TRUE(testing::RunUntilWithin(runtime, [&] { return playing(worlds[1]->ID()); }, 300));
    EXPECT_EQ(bot.WorldsOpened(), 1);
    EXPECT_EQ(bot.LevelsStarted(), 1);
    EXPECT_EQ(bot.NextLevels(), static_cast<int>(firstLevels.size()));
    for (const std::string& level : firstLevels) EXPECT_TRUE(Player::HasCompletedLevel(worlds[0]->ID(), level)) << level;
    // The game screen holds the level and its world, nothing of the first world is left.
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), atHome + 2);
    EXPECT_EQ(gateOpened, 0);
    EXPECT_FALSE(gate->IsOpened());
}

}  // namespace
}  // namespace quodra
