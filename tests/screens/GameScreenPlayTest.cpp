// The game screen on the real scenes, played through the input system as a child plays it:
// taps on the chip while it is still pressed, leaving a level half-way through, the music
// setting off, and going on from one world's last picture to the next world.
#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/UIManager.h"
#include "gameplay/MissionOne.h"
#include "gameplay/MissionTwo.h"
#include "gameplay/Missions.h"
#include "gameplay/ScratchArea.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameView.h"
#include "services/SoundManager.h"
#include "storage/Player.h"
#include "storage/PrefsScope.h"
#include "storage/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quodra {
namespace {

using testing::RunUntil;

using testing::Game;

// A level asked for at the start and open on the game screen, nobody playing it yet.
struct PlayedLevel : testing::ScreenFixture {
    explicit PlayedLevel(const std::string& level = "farm/cow", bool onboarded = false, bool music = true) {
        testing::PrepareLevel(runtime, level);
        if (onboarded) Player::MarkOnBoardingFinished();
        Settings::SetMusic(music);
        loaded = startup.Loaded();
        ready = loaded && RunUntil(runtime, [] { return Game() && Game()->LoadedGameInfo(); }, 600);
        if (!ready) return;
        view = Game();
        missions = FindObjectOfType<Missions>();
        one = missions->m_missionOne.Get();
        two = dynamic_cast<MissionTwo*>(missions->m_missionTwo.Get());
        area = two->m_scratchArea.Get();
        missions->OnEndMission.Subscribe(view, [this] { ++levelsOver; });
    }

    void TapChip() { Tap(ScreenOf(one->m_button->GetTransform().Position())); }
    bool ChipWaiting() const { return one->m_button->ActiveInHierarchy() && one->CanPress(); }
    // Taps the chip from dot to dot until the colouring is ready for a finger.
    bool JoinTheDots() {
        return RunUntil(runtime, [this] {
            if (ChipWaiting()) TapChip();
            return area->IsSetUp();
        }, 60 * 30);
    }
    bool BrushSoundPlaying() const { return SoundManager::Instance()->IsPlaying(ScratchArea::kColoringSound); }

    bool loaded = false;
    bool ready = false;
    GameView* view = nullptr;
    Missions* missions = nullptr;
    MissionOne* one = nullptr;
    MissionTwo* two = nullptr;
    ScratchArea* area = nullptr;
    int levelsOver = 0;
};

TEST(GameScreenPlayTest, TapsWhileTheChipIsStillPressedAreIgnored) {
    PlayedLevel level;
    ASSERT_TRUE(level.ready) << level.startup.WhyNot();
    ASSERT_TRUE(RunUntil(level.runtime, [&] { return level.ChipWaiting(); }, 600));
    level.TapChip();
    level.TapChip();  // two frames into the 0.3 s press
    level.TapChip();
    level.Seconds(0.5);
    EXPECT_EQ(level.one->ButtonPressedAmount(), 1);
    ASSERT_TRUE(level.ChipWaiting());
    level.TapChip();
    level.Seconds(0.5);
    EXPECT_EQ(level.one->ButtonPressedAmount(), 2);
}

// The return button half-way through a mission: once the screen has closed nothing of the
// level moves, sounds or ends later.
TEST(GameScreenPlayTest, LeavingMidMissionLeavesNothingRunning) {
    struct Case {
        const char* when;
        std::function<void(PlayedLevel&)> reach;
    };
    const Case cases[] = {
        {"while the chip is pressed",
         [](PlayedLevel& l) {
             ASSERT_TRUE(RunUntil(l.runtime, [&] { return l.ChipWaiting(); }, 600));
             l.TapChip();
         }},
        {"while a finger paints",
         [](PlayedLevel& l) {
             ASSERT_TRUE(l.JoinTheDots());
             const Vector3 centre = l.area->GetTransform().Position();
             l.Input().MouseDown(l.ScreenOf(centre));
             l.Frames(1);
             l.Input().MouseMove(l.ScreenOf(centre + Vector3{2, 0, 0}));
             l.Frames(1);
             ASSERT_NE(l.area->CurrentStroke(), nullptr);
             ASSERT_TRUE(l.BrushSoundPlaying());
             l.Input().MouseUp(l.ScreenOf(centre + Vector3{2, 0, 0}));  // a stroke still on screen
             l.Frames(1);
         }},
        {"while the colouring hint slides",
         [](PlayedLevel& l) {
             ASSERT_TRUE(l.JoinTheDots());
             l.Seconds(5.5);
             ASSERT_TRUE(l.area->HintRunning());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        PlayedLevel level("farm/cow", /*onboarded=*/true);
        ASSERT_TRUE(level.ready) << level.startup.WhyNot();
        ASSERT_TRUE(level.view->returnButton->ActiveSelf());
        c.reach(level);
        const std::size_t held = DataProvider::Instance()->HeldAssets();
        level.TapButton(*level.view->returnButton);
        ASSERT_TRUE(RunUntil(level.runtime, [&] { return !level.view->GetGameObject().ActiveSelf(); }, 600));
        EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held - 1) << "the level's content went back";
        const int dots = level.one->ButtonPressedAmount();

        level.Seconds(10);
        EXPECT_EQ(level.levelsOver, 0);
        EXPECT_FALSE(level.missions->IsMissionStartPending());
        EXPECT_EQ(level.one->ButtonPressedAmount(), dots);
        EXPECT_FALSE(level.one->m_button->ActiveSelf());
        EXPECT_TRUE(level.one->CanPress());
        EXPECT_EQ(Tween::Count(&level.one->m_buttonSprite->GetTransform()), 0);
        for (Transform* child : level.one->m_imageFront->GetTransform().Children())
            ADD_FAILURE() << child->GetGameObject().Name() << " left under the dots' layer";
        EXPECT_FALSE(level.area->IsSetUp());
        EXPECT_FALSE(level.area->HintRunning());
        EXPECT_EQ(level.area->CurrentStroke(), nullptr);
        EXPECT_TRUE(level.runtime->FindObjectsOfType<LineRenderer>().empty());
        EXPECT_FALSE(level.BrushSoundPlaying());
        EXPECT_EQ(Tween::Count(&level.two->m_imageDrawing->GetTransform()), 0);
        EXPECT_EQ(Tween::Count(&level.two->m_imageBack->GetTransform()), 0);
    }
}

// With the music setting off nothing fades: the screen opens without touching the music
// and closes as soon as its own close animation is over.
TEST(GameScreenPlayTest, WithTheMusicOffNothingFadesAndClosingIsAtOnce) {
    PlayedLevel level("farm/cow", /*onboarded=*/true, /*music=*/false);
    ASSERT_TRUE(level.ready) << level.startup.WhyNot();
    SoundManager& sounds = *SoundManager::Instance();
    const float volume = sounds.GetGroupVolume(GameView::kMusicGroup);
    for (int frame = 0; frame < 90; ++frame) {
        level.Frames(1);
        ASSERT_FALSE(level.view->IsFadingMusic()) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(sounds.GetGroupVolume(GameView::kMusicGroup), volume);

    level.TapButton(*level.view->returnButton);
    int frames = 0;
    bool faded = false;
    ASSERT_TRUE(RunUntil(level.runtime, [&] {
        faded = faded || level.view->IsFadingMusic();
        return ++frames, !level.view->GetGameObject().ActiveSelf();
    }, 600));
    EXPECT_FALSE(faded);
    // The view's own close; the music's fade out and in would add a second.
    EXPECT_LT(frames, 60);
    EXPECT_FLOAT_EQ(sounds.GetGroupVolume(GameView::kMusicGroup), volume);
}

// From a world's last picture the next one is the next world's first: both of the old
// level's contents go back, world and level.
TEST(GameScreenPlayTest, NextAfterAWorldsLastPictureGivesBothItsContentsBack) {
    PlayedLevel level;
    ASSERT_TRUE(level.ready) << level.startup.WhyNot();
    const std::shared_ptr<const WorldContent> farm = level.view->LoadedGameInfo()->WorldContentAsset()->Asset();
    const std::string last = farm->Levels().back()->ID();
    level.view->OnReturnButtonClicked();
    ASSERT_TRUE(RunUntil(level.runtime, [&] { return !level.view->GetGameObject().ActiveSelf(); }, 600));

    std::shared_ptr<const GameInfo> game;
    DataProvider::Instance()->GetLevel("farm", last, [&](std::shared_ptr<const GameInfo> info, std::exception_ptr) {
        game = std::move(info);
    });
    ASSERT_TRUE(RunUntil(level.runtime, [&] { return game != nullptr; }, 600));
    UIManager::Instance()->OpenView(GameView::kViewId, game);
    // Open, faded in: the music's cross-fade starts then.
    ASSERT_TRUE(RunUntil(level.runtime, [&] { return level.view->IsFadingMusic(); }, 600));
    ASSERT_EQ(level.view->LoadedGameInfo(), game);
    const std::size_t held = DataProvider::Instance()->HeldAssets();
    level.missions->FinishedMission();
    level.TapButton(*level.view->nextLevelButton);
    ASSERT_TRUE(RunUntil(level.runtime, [&] {
        return level.view->LoadedGameInfo() && level.view->LoadedGameInfo()->World()->ID() != "farm";
    }, 600));
    EXPECT_EQ(level.view->LoadedGameInfo()->Level()->ID(),
              level.view->LoadedGameInfo()->WorldContentAsset()->Asset()->Levels().front()->ID());
    // Two contents in, two out.
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held);
}

}  // namespace
}  // namespace quodra
