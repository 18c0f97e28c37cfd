/*
 * Plays the connect-the-dots mission by tapping its chip and checks what appears on the stage.
 * Setup reveals the outline, then the chip waits on the first waypoint; a tap runs a press
 * animation, drops a pooled dot and moves the chip on, and from the second tap a line fades in as
 * well. The last dot raises the end event, and a clean-up follows a second later. Start and Press
 * wait out the reveal and the press, since a tap made too early has no effect. Further tests
 * interrupt this sequence with Reset or another Setup, or take away the dot pool.
 */
#include "gameplay/MissionOne.h"

#include "StageScene.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::kTint;
using testing::StageScene;
using Names = std::vector<std::string>;

// Sets the mission up on a level of lineCount lines and waits out the outline's reveal.
std::shared_ptr<const LevelContent> Start(StageScene& s, int lineCount) {
    // The level is returned so that a test can compare the sprites shown with the level's own line
    // images.
    auto level = s.content.Level(lineCount);
    s.mission->Setup(level, kTint, 0.25f);
    s.Seconds(MissionOne::kRevealTime + 0.1);
    return level;
}

// Taps and waits out the press animation.
void Press(StageScene& s) {
    s.TapChip();
    // Without this wait the next tap would fall inside the running press and be ignored.
    s.Seconds(MissionOne::kPressTime + 0.05);
}

TEST(MissionOneTest, TheOutlineRevealsTintedThenTheChipWaitsOnTheFirstWaypoint) {
    StageScene s;
    s.mission->Setup(s.content.Level(3), kTint, 0.25f);
    EXPECT_TRUE(s.front->ActiveSelf());
    EXPECT_FALSE(s.chip->ActiveSelf());  // hidden while the outline reveals
    // The third argument of Setup is the alpha the reveal starts from. The outline takes only red,
    // green and blue from the tint and always ends at alpha 1, whereas the dots keep the tint's
    // alpha.
    EXPECT_EQ(s.outline->GetColor(), (Color{kTint.r, kTint.g, kTint.b, 0.25f}));
    EXPECT_EQ(s.outline->GetTransform().LocalScale(), (Vector3{0.9f, 0.9f, 0.9f}));

    s.Seconds(MissionOne::kRevealTime + 0.1);
    EXPECT_EQ(s.outline->GetColor(), (Color{kTint.r, kTint.g, kTint.b, 1.0f}));
    EXPECT_EQ(s.outline->GetTransform().LocalScale(), Vector3::One());
    ASSERT_TRUE(s.chip->ActiveSelf());
    EXPECT_EQ(s.chip->GetTransform().LocalPosition(), s.mission->PositionOfButton()[0]);
    // A line joins two neighbouring dots, so three lines need four waypoints.
    EXPECT_EQ(s.mission->PositionOfButton().size(), 4u);
}

TEST(MissionOneTest, EachTapDropsATintedDotAndFromTheSecondOnFadesInTheLineBehindIt) {
    StageScene s;
    const auto level = Start(s, 3);
    const std::vector<Vector3> waypoints = s.mission->PositionOfButton();
    // The number runs on from level to level, so the test works from its present value instead of
    // assuming a start at zero.
    const std::int32_t firstImage = s.mission->ImageNumber();

    Press(s);
    ASSERT_EQ(s.DotsShown().size(), 1u);
    EXPECT_EQ(s.DotsShown()[0]->GetTransform().LocalPosition(), waypoints[0]);
    EXPECT_EQ(s.DotsShown()[0]->GetComponent<SpriteRenderer>()->GetColor(), kTint);  // alpha too
    EXPECT_EQ(s.PartsShown(), (Names{"child_Dot 0"}));  // no line for the first dot
    EXPECT_EQ(s.chip->GetTransform().LocalPosition(), waypoints[1]);

    Press(s);
    const std::string line = "child_imageNumber: " + std::to_string(firstImage);
    EXPECT_EQ(s.PartsShown(), (Names{"child_Dot 0", "child_Dot 1", line}));
    // The parts are in order of creation: the two dots at 0 and 1, then the line that came with
    // the second dot.
    const Transform* lineObject = s.front->GetTransform().Children()[2];
    auto* lineRenderer = lineObject->GetGameObject().GetComponent<SpriteRenderer>();
    EXPECT_EQ(lineRenderer->GetSprite(), level->LineImages()[0]);
    EXPECT_EQ(lineObject->LocalPosition(), Vector3{});
    const Color early = lineRenderer->GetColor();
    // Alpha is set to 0 on both sides so that just the tint is compared; the fade is still
    // changing the alpha.
    EXPECT_EQ((Color{early.r, early.g, early.b, 0}), (Color{kTint.r, kTint.g, kTint.b, 0}));
    EXPECT_GT(early.a, 0.0f);
    EXPECT_LT(early.a, 1.0f);  // 0.35 s into a 0.6 s fade
    s.Seconds(MissionOne::kFadeInTime);
    EXPECT_EQ(lineRenderer->GetColor().a, 1.0f);
    // Two dots but one line were made, so the number has moved on by one.
    EXPECT_EQ(s.mission->ImageNumber(), firstImage + 1);
    EXPECT_EQ(s.endEvents, 0);
}

TEST(MissionOneTest, TapsDuringThePressAnimationAreIgnored) {
    StageScene s;
    Start(s, 3);
    s.TapChip();
    EXPECT_FALSE(s.mission->CanPress());
    for (int i = 0; i < 3; ++i) s.TapChip();  // 0.1 s more, all inside the 0.3 s press
    // Long enough for the first press to finish. Had the extra taps been stored up, the count
    // below would be more than 1.
    s.Seconds(MissionOne::kPressTime);
    EXPECT_TRUE(s.mission->CanPress());
    EXPECT_EQ(s.mission->ButtonPressedAmount(), 1);
    EXPECT_EQ(s.DotsShown().size(), 1u);
}

// With n line images the mission ends on tap n + 1, not before.
class MissionOneEndTest : public ::testing::TestWithParam<int> {};

TEST_P(MissionOneEndTest, EndsOnTheTapThatPlacesTheLastDot) {
    const int lines = GetParam();
    StageScene s;
    Start(s, lines);
    for (int tap = 1; tap <= lines; ++tap) {
        Press(s);
        EXPECT_EQ(s.endEvents, 0) << "tap " << tap;
        EXPECT_TRUE(s.chip->ActiveSelf()) << "tap " << tap;
    }
    Press(s);
    EXPECT_EQ(s.endEvents, 1);
    EXPECT_FALSE(s.chip->ActiveSelf());
    EXPECT_EQ(s.mission->ButtonPressedAmount(), lines + 1);
    // The chip is gone: more taps there change nothing.
    s.TapChip();
    // Two seconds also take in the delayed clean-up, which must not raise the end event a second
    // time.
    s.Seconds(2.0);
    EXPECT_EQ(s.endEvents, 1);
    EXPECT_EQ(s.mission->ButtonPressedAmount(), lines + 1);
}

// The content model refuses a level without a line image, so one line is the smallest.
INSTANTIATE_TEST_SUITE_P(Lines, MissionOneEndTest, ::testing::Values(1, 2, 5));

TEST(MissionOneTest, TheEndEventComesWhileTheDotsShowAndTheCleanUpASecondLater) {
    StageScene s;
    Start(s, 1);
    std::size_t dotsAtEnd = 0;
    bool frontAtEnd = false;
    // The stage is read inside the event itself, because a check after Press would not show what a
    // listener sees at that moment.
    s.mission->OnEndMission.Subscribe([&] {
        dotsAtEnd = s.DotsShown().size();
        frontAtEnd = s.front->ActiveSelf();
    });
    Press(s);
    Press(s);
    ASSERT_EQ(s.endEvents, 1);
    EXPECT_EQ(dotsAtEnd, 2u);
    EXPECT_TRUE(frontAtEnd);
    EXPECT_EQ(s.PartsShown().size(), 3u);  // two dots and a line, still there

    // The delay began during the last Press, so this wait stops short of the clean-up and the next
    // 0.3 s go past it.
    s.Seconds(MissionOne::kCleanUpDelay - 0.3);
    EXPECT_EQ(s.PartsShown().size(), 3u);
    s.Seconds(0.3);
    EXPECT_FALSE(s.front->ActiveSelf());
    EXPECT_EQ(s.outline->GetColor(), Color::White());
    EXPECT_TRUE(s.DotsShown().empty());
    EXPECT_EQ(s.IdleDots(), 2u);  // both dots back in the pool
    // The dots are back in the pool by now; the extra frame lets the destroyed line leave its
    // parent.
    s.Frame();
    EXPECT_TRUE(s.front->GetTransform().Children().empty());  // the line destroyed
}

// Whatever state the mission is in, Reset leaves nothing running: no tween on the
// outline or the chip, no line fading, no clean-up to come, the dots back in the pool.
struct ResetCase {
    const char* name;
    std::function<void(StageScene&)> before;  // after Setup on a level of three lines
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class MissionOneResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(MissionOneResetTest, LeavesNothingRunning) {
    StageScene s;
    s.mission->Setup(s.content.Level(3), kTint, 0.25f);
    GetParam().before(s);
    const int endsBefore = s.endEvents;
    const std::int32_t pressed = s.mission->ButtonPressedAmount();
    // Idle and shown dots together are what the pool has made so far. This differs from state to
    // state, and after Reset the whole number must be idle.
    const std::size_t dots = s.IdleDots() + s.DotsShown().size();

    s.mission->Reset();
    // Tweens are counted per target, so the outline is asked twice: the renderer for its colour
    // and the transform for its scale.
    EXPECT_EQ(Tween::Count(s.outline.Get()) + Tween::Count(s.outline->GetTransform()), 0);
    EXPECT_EQ(Tween::Count(s.chipPicture->GetTransform()), 0);
    EXPECT_TRUE(s.mission->CanPress());
    EXPECT_FALSE(s.chip->ActiveSelf());
    EXPECT_FALSE(s.front->ActiveSelf());
    EXPECT_EQ(s.outline->GetSprite(), nullptr);
    EXPECT_EQ(s.chipPicture->GetSprite(), nullptr);
    EXPECT_EQ(s.IdleDots(), dots);
    EXPECT_TRUE(s.DotsShown().empty());

    // Taken after Reset as the resting value; a bounce still running would change it during the
    // three seconds, which also outlast the clean-up delay.
    const Vector3 scale = s.chipPicture->GetTransform().LocalScale();
    s.Seconds(3.0);
    EXPECT_EQ(s.endEvents, endsBefore);
    // Reset keeps the count of presses, and Setup is what returns it to 0. A press cut short by
    // Reset must not be added later.
    EXPECT_EQ(s.mission->ButtonPressedAmount(), pressed);
    EXPECT_FALSE(s.chip->ActiveSelf());
    EXPECT_FALSE(s.front->ActiveSelf());
    EXPECT_EQ(s.chipPicture->GetTransform().LocalScale(), scale);
    // The clean-up turns the outline white, so a colour other than white shows that it was
    // cancelled.
    EXPECT_NE(s.outline->GetColor(), Color::White());  // no clean-up ran
    EXPECT_TRUE(s.front->GetTransform().Children().empty());
    EXPECT_EQ(s.IdleDots(), dots);
}

// The states follow one run from start to end, so that Reset meets a different kind of pending
// work in each. The ASSERTs confirm that the intended state was really reached.
INSTANTIATE_TEST_SUITE_P(
    States, MissionOneResetTest,
    ::testing::Values(ResetCase{"Revealing", [](StageScene& s) { s.Frame(5); }},
                      ResetCase{"WaitingWithTheBounce",
                                [](StageScene& s) { s.Seconds(MissionOne::kRevealTime + 2.2); }},
                      ResetCase{"Pressing",
                                [](StageScene& s) {
                                    s.Seconds(MissionOne::kRevealTime + 0.1);
                                    Press(s);
                                    s.TapChip();  // the second press is under way
                                    ASSERT_FALSE(s.mission->CanPress());
                                }},
                      ResetCase{"LineFading",
                                [](StageScene& s) {
                                    s.Seconds(MissionOne::kRevealTime + 0.1);
                                    Press(s);
                                    s.TapChip();
                                    s.Seconds(MissionOne::kPressTime);  // line just shown
                                    ASSERT_EQ(s.PartsShown().size(), 3u);
                                }},
                      ResetCase{"EndedBeforeTheCleanUp",
                                [](StageScene& s) {
                                    s.Seconds(MissionOne::kRevealTime + 0.1);
                                    // Three lines take four taps to finish.
                                    for (int i = 0; i < 4; ++i) Press(s);
                                    ASSERT_EQ(s.endEvents, 1);
                                }}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

TEST(MissionOneTest, ResetGivesBackDotsWhoseTemplateNameLacksTheTag) {
    // The pool's kind is "child_Dot" but the objects are named "Dot ...": the name-based
    // removal would not see them.
    Template plain("Dot", [](Transform* parent) {
        GameObject* root = GameObject::Create("Dot", parent);
        root->AddComponent<Poolable>(std::string(MissionOne::kDotPoolId));
        root->AddComponent<SpriteRenderer>();
        return root;
    });
    StageScene s(plain);
    Start(s, 3);
    Press(s);
    Press(s);
    Press(s);  // one more than the pool had made
    ASSERT_EQ(s.DotsShown().size(), 3u);
    s.mission->Reset();
    EXPECT_TRUE(s.DotsShown().empty());
    EXPECT_EQ(s.IdleDots(), 3u);
    // Played again, the same copies come back out.
    Start(s, 3);
    Press(s);
    // One of the three returned copies is in use again. A newly made dot would have left three
    // idle.
    EXPECT_EQ(s.IdleDots(), 2u);
}

TEST(MissionOneTest, WithoutADotFromThePoolItLogsSkipsTheDotAndPlaysOn) {
    StageScene s(std::nullopt);  // no pool in the scene
    LogCapture log;
    Start(s, 1);
    Press(s);
    EXPECT_EQ(s.mission->ButtonPressedAmount(), 1);
    EXPECT_TRUE(s.DotsShown().empty());
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("dot is skipped"), std::string::npos);
    // The end depends on the taps and not on the dots, so the second tap still finishes a one-line
    // level.
    Press(s);
    EXPECT_EQ(s.endEvents, 1);
    EXPECT_EQ(s.PartsShown().size(), 1u);  // the line alone
}

TEST(MissionOneTest, AKindThePoolDoesNotKnowIsSkippedToo) {
    Template other("child_Star", [](Transform* parent) {
        GameObject* root = GameObject::Create("child_Star", parent);
        root->AddComponent<Poolable>("child_Star");
        return root;
    });
    // Here there is a pool, but it holds only another kind, so the request for a dot fails inside
    // it.
    StageScene s(other);
    LogCapture log;
    Start(s, 1);
    Press(s);
    EXPECT_EQ(s.mission->ButtonPressedAmount(), 1);
    EXPECT_TRUE(s.DotsShown().empty());
    EXPECT_FALSE(log.Messages(LogLevel::Warning).empty());
}

TEST(MissionOneTest, SetupAgainDropsAPressAndACleanUpStillToComeFromTheEarlierRun) {
    StageScene s;
    Start(s, 1);
    // The second Setup comes before this press has ended. If the old press lived on, it would drop
    // a dot and raise the count in the new run.
    s.TapChip();  // pressing
    s.mission->Setup(s.content.Level(2), kTint, 0.25f);
    s.Seconds(MissionOne::kRevealTime + 0.1);
    EXPECT_EQ(s.mission->ButtonPressedAmount(), 0);
    EXPECT_TRUE(s.DotsShown().empty());
    EXPECT_TRUE(s.mission->CanPress());

    Press(s);
    Press(s);
    Press(s);
    ASSERT_EQ(s.endEvents, 1);
    s.mission->Setup(s.content.Level(2), kTint, 0.25f);  // before the clean-up's second
    // The clean-up of the finished run would have fallen within this wait and hidden the front
    // object of the new one.
    s.Seconds(MissionOne::kCleanUpDelay + 0.5);
    EXPECT_TRUE(s.front->ActiveSelf());
    EXPECT_TRUE(s.chip->ActiveSelf());
}

TEST(MissionOneTest, ImageNumbersKeepCountingAcrossLevels) {
    StageScene s;
    Start(s, 1);
    const std::int32_t first = s.mission->ImageNumber();
    Press(s);
    Press(s);
    s.mission->Reset();
    Start(s, 1);
    Press(s);
    Press(s);
    // Each one-line level uses one number. If first were 7, the lines would be 7 and 8, and 9
    // would be next.
    EXPECT_EQ(s.mission->ImageNumber(), first + 2);
    EXPECT_EQ(s.PartsShown().back(), "child_imageNumber: " + std::to_string(first + 1));
}

}  // namespace
}  // namespace quodra
