// The jigsaw's finale on the real scenes, the level self-played up to it through the input
// system: taps replay it only outside the screen's buttons, a playing figure or shake is
// not started again, the environment reacts once back at rest, and leaving during the
// pause before the finale leaves nothing to come.
#include "SelfPlay.h"
#include "platform/ui/EventSystem.h"
#include "content/GameInfo.h"
#include "gameplay/AutoPlayer.h"
#include "gameplay/MissionThree.h"
#include "gameplay/Missions.h"
#include "gameplay/PuzzleCreator.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameView.h"
#include "storage/Player.h"
#include "storage/PrefsScope.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

using testing::Game;
using testing::RunUntil;

struct Finale : testing::ScreenFixture {
    explicit Finale(const std::string& level) {
        testing::PrepareSelfPlay(runtime, level);
        Player::MarkOnBoardingFinished();  // the way back shows during play
        loaded = startup.Loaded();
        ready = loaded && RunUntil(runtime, [] { return FindObjectOfType<AutoPlayer>() != nullptr; }, 600);
        if (!ready) return;
        player = FindObjectOfType<AutoPlayer>();
        three = player->m_missionThree.Get();
        missions = FindObjectOfType<Missions>();
        missions->OnEndMission.Subscribe(three, [this] { ++levelsOver; });
    }

    bool PlayToTheFinale() {
        return RunUntil(runtime, [this] { return three->IsOver() && player->TappedFinale(); }, 60 * 120);
    }
    int Sparks() const {
        int sparks = 0;
        for (Transform* child : three->m_imageBack->GetTransform().Children())
            sparks += child->GetGameObject().GetComponent<ParticleSystem>() != nullptr;
        return sparks;
    }
    Vector2 PictureOnScreen() const { return ScreenOf(three->GetTransform().Position()); }
    SkeletonAnimation* Animation(GameObject* instance) const {
        return instance ? instance->GetComponent<SkeletonAnimation>() : nullptr;
    }

    bool loaded = false;
    bool ready = false;
    AutoPlayer* player = nullptr;
    MissionThree* three = nullptr;
    Missions* missions = nullptr;
    int levelsOver = 0;
};

TEST(JigsawPlayTest, TheFigureAndTheEnvironmentPlayAndATapOnAButtonDoesNotReplayThem) {
    Finale finale("farm/cow");
    ASSERT_TRUE(finale.ready) << finale.startup.WhyNot();
    ASSERT_TRUE(finale.PlayToTheFinale()) << finale.player->Taps() << " taps, " << finale.player->Strokes()
                                          << " strokes, " << finale.player->Drags() << " drags, over "
                                          << finale.three->IsOver();
    EXPECT_EQ(finale.levelsOver, 1);
    EXPECT_TRUE(Player::HasCompletedLevel("farm", "cow"));
    SkeletonAnimation* figure = finale.Animation(finale.three->Foreground());
    SkeletonAnimation* environment = finale.Animation(finale.three->Background());
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(finale.three->m_imageBack->GetSprite(), nullptr) << "the figure takes the picture's place";
    EXPECT_EQ(finale.three->m_pictureOutline->GetSprite(), nullptr) << "and its rim goes with it";
    EXPECT_EQ(environment->LastAnimation(), MissionThree::kIdle);

    // The bot's tap comes while the figure plays: sparks, but no restart.
    finale.Frames(10);
    ASSERT_TRUE(figure->IsPlaying());
    const float into = figure->AnimationTime();
    EXPECT_GT(into, 0.0f);
    const int sparks = finale.Sparks();
    finale.Tap(finale.PictureOnScreen());
    EXPECT_EQ(finale.Sparks(), sparks + 1);
    EXPECT_GT(figure->AnimationTime(), into) << "not started again";

    // A press on a button is the button's, not the finale's (released off it: no click).
    GameView& view = *Game();
    finale.Frames(200);  // the sparks gone, the figure at rest
    ASSERT_FALSE(figure->IsPlaying());
    finale.Input().MouseDown(finale.ButtonOnScreen(*view.resetButton));
    finale.Frames(1);
    EXPECT_FALSE(figure->IsPlaying());
    EXPECT_EQ(finale.Sparks(), 0);
    finale.Input().MouseMove(finale.PictureOnScreen() + Vector2{0, 400});
    finale.Frames(1);
    finale.Input().MouseUp(finale.PictureOnScreen() + Vector2{0, 400});
    finale.Frames(1);
    EXPECT_TRUE(finale.three->IsOver()) << "still the finished level";

    // On the picture: the figure plays again, and the environment, at rest, reacts.
    finale.Tap(finale.PictureOnScreen());
    EXPECT_TRUE(figure->IsPlaying());
    EXPECT_NE(environment->LastAnimation(), MissionThree::kIdle);
    finale.Frames(static_cast<int>(environment->Duration(MissionThree::kIdle) * 60.0f) + 10);
    EXPECT_EQ(environment->LastAnimation(), MissionThree::kIdle) << "back to rest after its reaction";
    EXPECT_EQ(finale.levelsOver, 1) << "a replay is not a second end";
}

// The way back sits in a corner of the screen where a starting spot of the board falls: a
// small piece scattered there must not hide under it.
TEST(JigsawPlayTest, NoStartingSpotLiesUnderTheScreensButtons) {
    Finale level("farm/horse");
    ASSERT_TRUE(level.ready) << level.startup.WhyNot();
    PuzzleCreator& board = *level.player->m_puzzleCreator;
    ASSERT_TRUE(RunUntil(level.runtime, [&] { return board.IsActiveAndEnabled() && !board.Pieces().empty(); }, 60 * 120));
    ASSERT_TRUE(Game()->returnButton->ActiveInHierarchy());
    ASSERT_GE(board.m_spots.size(), 6u);
    for (const Ref<GameObject>& spot : board.m_spots) {
        const EventSystem::Hit hit = EventSystem::Current()->Raycast(level.ScreenOf(spot->GetTransform().Position()));
        EXPECT_FALSE(hit && hit.ui) << spot->Name() << " is under " << hit.object->Name();
    }
}

// Every shipped level has its figure; one that could not be loaded (a damaged download)
// still ends the level: the picture shakes.
TEST(JigsawPlayTest, WithoutAFigureThePictureShakesOnceWhateverTheTaps) {
    Finale finale("farm/sheep");
    ASSERT_TRUE(finale.ready) << finale.startup.WhyNot();
    PuzzleCreator& board = *finale.player->m_puzzleCreator;
    ASSERT_TRUE(RunUntil(finale.runtime, [&] {
        return board.GetGameObject().ActiveInHierarchy() && board.Pieces().empty() && finale.player->Drags() > 0;
    }, 60 * 120));
    ASSERT_FALSE(finale.three->IsOver());
    finale.three->UseAnimations(nullptr, nullptr);
    ASSERT_TRUE(finale.PlayToTheFinale());
    EXPECT_EQ(finale.three->Foreground(), nullptr);
    EXPECT_EQ(finale.three->Background(), nullptr);
    EXPECT_EQ(finale.three->m_imageBack->GetColor(), Color::White()) << "in full colour";
    ASSERT_TRUE(finale.three->IsPlaying());
    Transform& picture = finale.three->m_imageBack->GetTransform();
    const int sparks = finale.Sparks();
    finale.Tap(finale.PictureOnScreen());
    finale.Tap(finale.PictureOnScreen());
    EXPECT_EQ(finale.Sparks(), sparks + 2);
    EXPECT_EQ(Tween::Count(&picture), 1) << "one shake";
    finale.Frames(70);
    EXPECT_FALSE(finale.three->IsPlaying());
    EXPECT_EQ(picture.LocalScale(), Vector3::One());
    finale.Tap(finale.PictureOnScreen());
    EXPECT_TRUE(finale.three->IsPlaying()) << "a tap after it replays it";

    // Leaving while it shakes: the picture is back at its size and nothing shakes on.
    GameView& view = *Game();
    finale.TapButton(*view.returnButton);
    ASSERT_TRUE(RunUntil(finale.runtime, [&] { return !view.GetGameObject().ActiveSelf(); }, 600));
    EXPECT_FALSE(finale.three->IsPlaying());
    EXPECT_EQ(Tween::Count(&picture), 0);
    EXPECT_EQ(picture.LocalScale(), Vector3::One());
}

// The way back during the second between the last piece and the finale: nothing of the
// left level ends it, records it or plays its finale later.
TEST(JigsawPlayTest, LeavingBeforeTheFinaleLeavesNothingToCome) {
    Finale finale("farm/cow");
    ASSERT_TRUE(finale.ready) << finale.startup.WhyNot();
    PuzzleCreator& board = *finale.player->m_puzzleCreator;
    ASSERT_TRUE(RunUntil(finale.runtime, [&] {
        return board.GetGameObject().ActiveInHierarchy() && board.Pieces().empty() && finale.player->Drags() > 0;
    }, 60 * 120));
    ASSERT_FALSE(finale.three->IsOver());
    GameView& view = *Game();
    finale.TapButton(*view.returnButton);
    ASSERT_TRUE(RunUntil(finale.runtime, [&] { return !view.GetGameObject().ActiveSelf(); }, 600));
    finale.Frames(300);
    EXPECT_EQ(finale.levelsOver, 0);
    EXPECT_FALSE(finale.three->IsOver());
    EXPECT_EQ(finale.three->Foreground(), nullptr);
    EXPECT_EQ(finale.three->Background(), nullptr);
    EXPECT_FALSE(finale.three->IsPlaying());
    EXPECT_FALSE(Player::HasCompletedLevel("farm", "cow"));
    EXPECT_FALSE(view.nextLevelButton->ActiveSelf());
}

}  // namespace
}  // namespace quodra
