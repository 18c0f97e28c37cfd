#include "screens/GameView.h"

#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "frame/UIManager.h"
#include "gameplay/AutoPlayer.h"
#include "gameplay/MissionOne.h"
#include "gameplay/Missions.h"
#include "gameplay/ScratchArea.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scenes/MainScene.h"
#include "services/SoundManager.h"
#include "startup/StartupTestSupport.h"
#include "startup/StartLevelRequest.h"
#include "storage/Player.h"
#include "storage/PrefsScope.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quodra {
namespace {

using testing::RunUntil;

using testing::Game;

float MusicVolume() { return SoundManager::Instance()->GetGroupVolume(GameView::kMusicGroup); }

// The real scenes up to "Main", with the UI's pointer path the game host sets up, and the
// first level of the shipped content opened on the game screen.
struct GameScreen {
    GameScreen() {
        runtime->Install<UiSystem>(PointerInput::Read);
        clock.Set(testing::LocalTime(2026, 7, 10, 9));
        ready = startup.Loaded() && RunUntil(runtime, [] { return Game() != nullptr; }, 600);
        if (!ready) return;
        DataProvider::Instance()->GetFirstLevel([this](std::shared_ptr<const GameInfo> info, std::exception_ptr) {
            first = std::move(info);
        });
        ready = RunUntil(runtime, [this] { return first != nullptr; }, 600);
        heldBefore = DataProvider::Instance()->HeldAssets();
    }

    // Opened, faded in and its clip played: the music cross-fade begins then.
    void OpenFirstLevel() {
        UIManager::Instance()->OpenView(GameView::kViewId, first);
        RunUntil(runtime, [] { return Game()->IsFadingMusic(); }, 240);
    }

    // A tap on a UI element's centre, through the input system.
    void Tap(GameObject& element) {
        const auto corners = RectTransform::Of(element).CanvasCorners();
        const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        Canvas* canvas = FindObjectOfType<Canvas>();
        const Vector2 at = canvas->CanvasToScreen(centre);
        InputSystem& input = runtime->FindOrInstall<InputSystem>();
        input.MouseDown(at);
        RunUntil(runtime, [] { return false; }, 1);
        input.MouseUp(at);
        RunUntil(runtime, [] { return false; }, 1);
    }

    testing::TestRuntime runtime;
    testing::PrefsScope prefs;
    testing::ClockScope clock;
    testing::StartupScene startup{runtime};
    std::shared_ptr<const GameInfo> first;
    std::size_t heldBefore = 0;
    bool ready = false;
};

TEST(GameViewTest, OpensTheLevelOnTheStageAndCrossFadesToTheGameMusic) {
    GameScreen screen;
    ASSERT_TRUE(screen.ready) << screen.startup.WhyNot();
    screen.OpenFirstLevel();
    GameView& view = *Game();
    ASSERT_TRUE(view.LoadedGameInfo());
    EXPECT_EQ(view.LoadedGameInfo()->Level()->ID(), screen.first->Level()->ID());
    ASSERT_TRUE(view.missionManager->LoadedGameInfo().has_value());
    // A first run: no way back yet, and nothing to do until the level is over.
    EXPECT_FALSE(view.returnButton->ActiveSelf());
    EXPECT_FALSE(view.resetButton->ActiveSelf());
    EXPECT_FALSE(view.nextLevelButton->ActiveSelf());

    // Once open, the home music fades out at 2 a second, then the game's fades in as fast.
    ASSERT_TRUE(view.IsFadingMusic());
    // Each end is seen a frame after it is reached.
    int frames = 0;
    ASSERT_TRUE(RunUntil(screen.runtime, [&] { return ++frames, MusicVolume() == 0.0f; }, 120));
    EXPECT_NEAR(frames / 60.0, 0.5, 4.0 / 60.0);
    frames = 0;
    ASSERT_TRUE(RunUntil(screen.runtime, [&] { return ++frames, !view.IsFadingMusic(); }, 120));
    EXPECT_NEAR(frames / 60.0, 0.5, 4.0 / 60.0);
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
}

TEST(GameViewTest, AtTheEndOfALevelItsButtonsShowAndNextGivesBackOnlyTheLevelsContent) {
    GameScreen screen;
    ASSERT_TRUE(screen.ready) << screen.startup.WhyNot();
    screen.OpenFirstLevel();
    GameView& view = *Game();
    // The level ends (the sequencer records it and ends onboarding first).
    view.missionManager->FinishedMission();
    EXPECT_TRUE(Player::FinishedOnBoarding());
    EXPECT_TRUE(view.returnButton->ActiveSelf());
    EXPECT_TRUE(view.resetButton->ActiveSelf());
    EXPECT_TRUE(view.nextLevelButton->ActiveSelf());

    const std::string worldContent = view.LoadedGameInfo()->WorldContentAsset()->AssetReference().AssetGUID();
    screen.Tap(*view.nextLevelButton);
    ASSERT_TRUE(RunUntil(screen.runtime, [&] {
        return view.LoadedGameInfo() && view.LoadedGameInfo()->Level()->ID() != screen.first->Level()->ID();
    }, 600));
    // The same world: its content stays, the first level's goes, the second's is held.
    EXPECT_EQ(view.LoadedGameInfo()->WorldContentAsset()->AssetReference().AssetGUID(), worldContent);
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), screen.heldBefore);
    EXPECT_FALSE(view.resetButton->ActiveSelf());  // the next level is playing
}

TEST(GameViewTest, ReturnClosesAfterTheHomeMusicIsBackAndGivesTheLevelBack) {
    GameScreen screen;
    ASSERT_TRUE(screen.ready) << screen.startup.WhyNot();
    screen.OpenFirstLevel();
    GameView& view = *Game();
    ASSERT_TRUE(RunUntil(screen.runtime, [&] { return !view.IsFadingMusic(); }, 240));
    view.missionManager->FinishedMission();
    view.OnReturnButtonClicked();
    view.OnNextLevelButtonClicked();  // closing: ignored
    ASSERT_TRUE(RunUntil(screen.runtime, [&] { return !view.GetGameObject().ActiveSelf(); }, 600));
    EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);
    EXPECT_FALSE(view.LoadedGameInfo());
    // The level's content went back; the world's is the level grid's now.
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), screen.heldBefore - 1);
}

TEST(GameViewTest, WithoutAGameInfoItSaysSoAndGoesHome) {
    GameScreen screen;
    ASSERT_TRUE(screen.ready) << screen.startup.WhyNot();
    LogCapture log;
    UIManager::Instance()->OpenView(GameView::kViewId, std::string("not a level"));
    // The home screen closes first.
    const auto said = [&log] {
        for (const std::string& line : log.Messages(LogLevel::Error))
            if (line == "[Game] Require a valid GameInfo.") return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(screen.runtime, said, 120));
    EXPECT_FALSE(Game()->LoadedGameInfo());
}

}  // namespace
}  // namespace quodra

namespace quodra {
namespace {

// --autoplay on the real scenes: the player taps the chip from dot to dot through the input
// system until the dot-to-dot ends, then paints once the colouring is set up.
TEST(AutoPlayerTest, PlaysTheDotToDotThroughTheInputAndGoesOnToPaint) {
    testing::TestRuntime runtime;
    testing::PrepareSelfPlay(runtime, "farm/cow");
    testing::PrefsScope prefs;
    testing::StartupScene startup(runtime);
    ASSERT_TRUE(startup.Loaded()) << startup.WhyNot();
    ASSERT_TRUE(RunUntil(runtime, [] { return FindObjectOfType<AutoPlayer>() != nullptr; }, 600));
    AutoPlayer& player = *FindObjectOfType<AutoPlayer>();
    ASSERT_TRUE(RunUntil(runtime, [&] { return player.m_scratchArea->IsSetUp(); }, 60 * 60));
    // Every dot was reached by a tap; the mission was never called but through them.
    EXPECT_GE(player.Taps(), static_cast<int>(
        FindObjectOfType<Missions>()->LoadedGameInfo()->LevelContent().LevelTemplate().Waypoints().size()) - 1);
    ASSERT_TRUE(RunUntil(runtime, [&] { return player.Strokes() >= 2; }, 600));
}

}  // namespace
}  // namespace quodra
