/*
 * Drives single tweens through a test runtime and checks their values, callbacks and handles. Most
 * tests create the runtime, make a target and a tween on it, step a whole number of 1/64 s frames
 * and compare. Because those frames add up exactly, a test can stand one frame before an end, see
 * no completion, and take one more step to see it. Later parts cover clocks, loops, killing,
 * pausing, destroyed targets, handles that outlive their runtime, and rejected settings.
 */
#include "platform/tween/Tween.h"

#include "Swatch.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/tween/Timeline.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using testing::ColorTo;
using testing::FadeTo;
using testing::MakeSwatch;
using testing::SizeTo;
using testing::Swatch;

// Sums of this step are exact, so times land on frames.
constexpr double kStep = 1.0 / 64.0;

Transform& MakeTransform(const char* name = "Node") { return GameObject::Create(name)->GetTransform(); }

// Runs a callback once, from its next Update.
class Spawner : public Component {
public:
    // Empty when there is nothing to do; a test fills it between frames.
    std::function<void()> next;

protected:
    void Update() override {
        // The callback is taken out of the member before it is called. It therefore runs once, and
        // one that sets next again would not have the new value wiped afterwards.
        if (next) std::exchange(next, {})();
    }
};

// ---------------------------------------------------------------- timing and values

TEST(TweenTest, ReachesItsEndExactlyAfterItsDurationAndCompletesOnce) {
    testing::TestRuntime runtime;
    Swatch* linear = MakeSwatch();
    linear->alpha = 0.7f;  // from 0.7 to 0.1, ends that arithmetic would round
    int completions = 0;
    Tween tween = FadeTo(linear, 0.1f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Swatch* eased = MakeSwatch("Eased");
    eased->alpha = 0.0f;
    FadeTo(eased, 1.0f, 0.5f);
    EXPECT_EQ(linear->alpha, 0.7f);  // nothing moves before a frame

    runtime.Step(16, kStep);
    // Halfway from 0.7 to 0.1 is 0.4. The eased one is at 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(linear->alpha, 0.4f, 1e-6f);
    EXPECT_NEAR(eased->alpha, 0.75f, 1e-6f);  // the default ease is OutQuad
    // 31 of 32 frames: the tween must not complete early.
    runtime.Step(15, kStep);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.IsActive());
    runtime.Step(1, kStep);
    // Compared exactly, because the end has to be the given value and not the result of an
    // interpolation.
    EXPECT_EQ(linear->alpha, 0.1f);
    EXPECT_EQ(eased->alpha, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());

    // The handle of a finished tween does nothing.
    const int writes = linear->writes;
    tween.Kill(true);
    // On a live tween From writes the start at once, so the write count would show it if the
    // finished one still reacted.
    tween.SetEase(Ease::OutBack).From(0.0f);
    runtime.Step(8, kStep);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(linear->writes, writes);
    EXPECT_EQ(linear->alpha, 0.1f);
}

// Changes the value halfway through the delay to tell the two possible moments of reading apart.
TEST(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    FadeTo(s, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    runtime.Step(8, kStep);
    EXPECT_EQ(s->writes, 0);
    s->alpha = 0.5f;  // something else moves it during the delay
    runtime.Step(8 + 16, kStep);
    // From 0.5 to 1, half done, gives 0.75. A start read when the tween was made would give 0.5.
    EXPECT_NEAR(s->alpha, 0.75f, 1e-6f);
}

// SecondsUntilNeeded is 0 while something needs the next frame and above 0 when the runtime may
// wait.
TEST(TweenTest, ARunningTweenKeepsTheFramesComingThroughItsDelayAndNotWhilePaused) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    runtime.Step();
    // The idle runtime is the baseline: without a tween nothing asks for a frame at once.
    EXPECT_GT(runtime->SecondsUntilNeeded(), 0.0);
    Tween fade = FadeTo(s, 1.0f, 0.25f).SetDelay(0.25f);
    runtime.Step(8, kStep);  // still in its delay: nothing has moved yet
    EXPECT_EQ(s->writes, 0);
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0);
    fade.Pause();
    runtime.Step();
    // A paused tween has no progress to make, so it must not keep the runtime awake.
    EXPECT_GT(runtime->SecondsUntilNeeded(), 0.0);
    fade.Play();
    // 8 of the 32 frames of delay and fade are used, so 24 are left and 40 are enough.
    runtime.Step(40, kStep);  // to its end
    EXPECT_GT(runtime->SecondsUntilNeeded(), 0.0);
}

// Covers From with a value, From without one, and a relative end, on several value types.
TEST(TweenTest, FromSetsTheStartAtOnceAndRunsToTheEnd) {
    testing::TestRuntime runtime;
    Swatch* background = MakeSwatch("Background");
    background->alpha = 0.7f;
    FadeTo(background, 1.0f, 0.5f).From(0.0f).SetEase(Ease::Linear);
    Transform& icon = MakeTransform("Icon");
    icon.SetLocalScale({2, 2, 1});
    Tween::Scale(icon, 0.0f, 0.5f).From().SetEase(Ease::Linear);  // from 0 back to the scale it has
    Transform& badge = MakeTransform("Badge");
    Tween::Scale(badge, 1.0f, 0.5f).From(0.8f).SetEase(Ease::Linear);
    Transform& label = MakeTransform("Label");
    label.SetLocalPosition({0, 5, 0});
    // Relative means the 20 is added to the start: the label goes from 5 to 25.
    Tween::MoveLocalY(label, 20.0f, 0.5f).SetRelative().SetEase(Ease::Linear);
    Swatch* tint = MakeSwatch("Tint");
    ColorTo(tint, Color::White(), 0.5f).From(Color::Black()).SetEase(Ease::Linear);

    // Checked before the first step, so these values can only come from From itself.
    EXPECT_EQ(background->alpha, 0.0f);
    EXPECT_EQ(icon.LocalScale(), Vector3(0, 0, 0));
    EXPECT_EQ(badge.LocalScale(), Vector3(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(tint->color, Color::Black());

    runtime.Step(16, kStep);
    EXPECT_NEAR(background->alpha, 0.5f, 1e-6f);
    // The icon's z runs from 0 to the 1 it had, which makes 0.5 halfway; its x and y run to 2.
    EXPECT_NEAR(icon.LocalScale().z, 0.5f, 1e-6f);
    EXPECT_NEAR(badge.LocalScale().x, 0.9f, 1e-6f);
    EXPECT_NEAR(label.LocalPosition().y, 15.0f, 1e-5f);
    EXPECT_NEAR(tint->color.g, 0.5f, 1e-6f);
    runtime.Step(16, kStep);
    EXPECT_EQ(background->alpha, 1.0f);
    // All three axes come back to the scale read before From changed it, although they differ.
    EXPECT_EQ(icon.LocalScale(), Vector3(2, 2, 1));
    EXPECT_EQ(badge.LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(label.LocalPosition(), Vector3(0, 25, 0));
    EXPECT_EQ(tint->color, Color::White());
}

// A tween made inside Update must not have the time of the current frame counted as its own.
TEST(TweenTest, TweenMadeDuringAFrameLastsItsFullDurationFromThen) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    auto* spawner = GameObject::Create("Spawner")->AddComponent<Spawner>();
    runtime.Step(3, kStep);
    // Negative means that it hasn't happened yet, as game time isn't below 0 here.
    double madeAt = -1.0;
    double completedAt = -1.0;
    spawner->next = [&] {
        madeAt = Time::GameTime();
        FadeTo(s, 0.0f, 0.25f).OnComplete([&] { completedAt = Time::GameTime(); });
    };
    runtime.Step(1, kStep);
    // The frame that makes the tween doesn't move it.
    EXPECT_EQ(s->writes, 0);
    runtime.Step(15, kStep);
    // 15 frames after its making it is still one frame short of 0.25 s.
    EXPECT_LT(completedAt, 0.0);
    runtime.Step(1, kStep);
    // Both times are read from the same clock inside callbacks, so the difference is the length
    // the tween really had.
    EXPECT_DOUBLE_EQ(completedAt - madeAt, 0.25);
}

// ---------------------------------------------------------------- clocks

struct ClockCase {
    double timeScale;
    TweenClock clock;
    float expected;  // after 0.25 real seconds of a 1 s linear tween from 0 to 1
};

class TweenClockTest : public ::testing::TestWithParam<ClockCase> {};

// Each step is given in real seconds, and the time scale changes only what the game clock makes of
// them.
TEST_P(TweenClockTest, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    const ClockCase& c = GetParam();
    testing::TestRuntime runtime;
    runtime->SetTimeScale(c.timeScale);
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    FadeTo(s, 1.0f, 1.0f).SetEase(Ease::Linear).SetClock(c.clock);
    runtime.Step(16, kStep);
    // In 0.25 real seconds a scale of 2 lets 0.5 game seconds pass and a scale of 0.5 lets 0.125
    // pass. A scale of 0 stops the game clock, while a tween on the real clock still reaches 0.25.
    EXPECT_NEAR(s->alpha, c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Table, TweenClockTest,
                         ::testing::Values(ClockCase{0.0, TweenClock::Game, 0.0f},
                                           ClockCase{0.0, TweenClock::Real, 0.25f},
                                           ClockCase{2.0, TweenClock::Game, 0.5f},
                                           ClockCase{2.0, TweenClock::Real, 0.25f},
                                           ClockCase{0.5, TweenClock::Game, 0.125f}));

// ---------------------------------------------------------------- loops

struct LoopCase {
    const char* name;
    LoopType type;
    float at1_5;   // value at 1.5 s of a 1 s linear tween from 0 to 10, three loops
    float at2_25;  // at 2.25 s
    float end;
};

class TweenLoopTest : public ::testing::TestWithParam<LoopCase> {};

// Samples the second and third loop, then checks the exact end after the third.
TEST_P(TweenLoopTest, EachLoopBeginsAsItsTypeSaysAndTheLastEndsOnTime) {
    const LoopCase& c = GetParam();
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    int completions = 0;
    FadeTo(s, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] { ++completions; });
    runtime.Step(96, kStep);
    // Half of the second loop: Restart is at 5 again, Yoyo is at 5 on its way back down, and
    // Incremental has 10 + 5 = 15.
    EXPECT_NEAR(s->alpha, c.at1_5, 1e-5f);
    runtime.Step(48, kStep);
    // A quarter into the third loop: Yoyo moves forward again and is at 2.5 like Restart, and
    // Incremental is at 20 + 2.5.
    EXPECT_NEAR(s->alpha, c.at2_25, 1e-5f);
    runtime.Step(47, kStep);
    EXPECT_EQ(completions, 0);
    runtime.Step(1, kStep);
    EXPECT_EQ(completions, 1);
    // With three loops Yoyo finishes on a forward pass and so ends at 10; an even number would end
    // it at 0.
    EXPECT_EQ(s->alpha, c.end);
}

INSTANTIATE_TEST_SUITE_P(Table, TweenLoopTest,
                         ::testing::Values(LoopCase{"Restart", LoopType::Restart, 5.0f, 2.5f, 10.0f},
                                           LoopCase{"Yoyo", LoopType::Yoyo, 5.0f, 2.5f, 10.0f},
                                           LoopCase{"Incremental", LoopType::Incremental, 15.0f, 22.5f, 30.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The angle must not be wrapped to a single turn, and it must not drift over many loops.
TEST(TweenTest, EndlessIncrementalSpinnerKeepsTurningPastOneTurn) {
    testing::TestRuntime runtime;
    Transform& spinner = MakeTransform("Spinner");
    int completions = 0;
    Tween spin = Tween::RotateLocal(spinner, -360.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    spin.OnComplete([&] { ++completions; });
    runtime.Step(160, kStep);
    // 160 frames are 2.5 s, so two and a half turns of -360 degrees.
    EXPECT_NEAR(spinner.LocalRotation(), -900.0f, 1e-3f);
    runtime.Step(64 * 100 - 160, kStep);
    // Exactly 100 s have passed. The exact comparison would catch rounding errors that pile up
    // from loop to loop.
    EXPECT_EQ(spinner.LocalRotation(), -36000.0f);
    EXPECT_TRUE(spin.IsPlaying());
    // Completing an endless tween ends the loop it is in.
    spin.Kill(true);
    // The hundredth loop has just ended, so the tween is at the beginning of the next one, and
    // completing that adds another -360.
    EXPECT_EQ(spinner.LocalRotation(), -36360.0f);
    EXPECT_EQ(completions, 1);
}

// ---------------------------------------------------------------- kill and pause

struct KillCase {
    bool complete;
    float delay;
    float alphaAfter;  // of a 1 s linear fade from 0 to 1 killed after 0.5 s
    int completions;
};

class TweenKillTest : public ::testing::TestWithParam<KillCase> {};

// Half a second in, a tween without delay is halfway, and one with a delay of 2 s hasn't started.
TEST_P(TweenKillTest, KillStopsForGoodAndCompletesOnlyIfAsked) {
    const KillCase& c = GetParam();
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    int completions = 0;
    Tween fade = FadeTo(s, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(c.delay).OnComplete([&] { ++completions; });
    runtime.Step(32, kStep);
    fade.Kill(c.complete);
    // A second kill must not complete the tween again.
    fade.Kill(c.complete);
    EXPECT_FALSE(fade.IsActive());
    // Completing also works during the delay: the value goes straight to 1. Without completion it
    // stays where it was, at 0.5 or at 0.
    EXPECT_EQ(s->alpha, c.alphaAfter);
    const int writes = s->writes;
    // Two more seconds bring the total to 2.5 s, past both the duration and the delay, so a tween
    // that survived would have written.
    runtime.Step(128, kStep);
    EXPECT_EQ(s->writes, writes);
    EXPECT_EQ(completions, c.completions);
}

INSTANTIATE_TEST_SUITE_P(Table, TweenKillTest,
                         ::testing::Values(KillCase{false, 0.0f, 0.5f, 0}, KillCase{true, 0.0f, 1.0f, 1},
                                           KillCase{false, 2.0f, 0.0f, 0}, KillCase{true, 2.0f, 1.0f, 1}));

// Tweens are found by their exact target. The component and the transform of the same object are
// two targets, and killing for one leaves the other alone.
TEST(TweenTest, KillAllStopsEveryTweenOfTheTargetAndNoOther) {
    testing::TestRuntime runtime;
    Swatch* renderer = MakeSwatch("Renderer");
    Transform& transform = renderer->GetTransform();
    Swatch* other = MakeSwatch("Other");
    other->alpha = 1.0f;
    FadeTo(renderer, 0.0f, 1.0f);
    ColorTo(renderer, Color::Black(), 1.0f);
    Tween::MoveLocal(transform, {10, 0, 0}, 1.0f);
    Tween::Scale(transform, 2.0f, 1.0f);
    auto seq = Tween::Timeline();
    // The first piece belongs to the renderer and the second to the other swatch, so only part of
    // this timeline is to be killed.
    seq.Append(SizeTo(renderer, {5, 5}, 1.0f)).Append(FadeTo(other, 0.0f, 0.5f));
    Tween sized = SizeTo(other, {1, 1}, 1.0f);
    runtime.Step(8, kStep);
    // Fade, colour and the size piece inside the timeline; the transform has its move and its
    // scale.
    EXPECT_EQ(Tween::Count(renderer), 3);
    EXPECT_EQ(Tween::Count(transform), 2);

    EXPECT_EQ(Tween::KillAll(renderer), 3);  // the one inside the timeline too
    EXPECT_EQ(Tween::KillAll(transform, false), 2);
    EXPECT_EQ(Tween::Count(renderer), 0);
    const int writes = renderer->writes;
    const Vector3 position = transform.LocalPosition();
    // With the 8 frames before, this makes 2.125 s, more than the 1.5 s of the timeline.
    runtime.Step(128, kStep);
    EXPECT_EQ(renderer->writes, writes);
    EXPECT_EQ(transform.LocalPosition(), position);
    EXPECT_EQ(other->size, (Vector2{1, 1}));
    EXPECT_EQ(other->alpha, 0.0f);  // the timeline went on without the killed piece
    EXPECT_FALSE(sized.IsActive());

    // Completing ones jump to their ends and call back once.
    int completions = 0;
    // Killing ends only the tweens that exist at that moment; new ones on the same target run as
    // usual.
    Tween::Scale(transform, 3.0f, 1.0f).OnComplete([&] { ++completions; });
    runtime.Step(8, kStep);
    EXPECT_EQ(Tween::KillAll(transform, true), 1);
    EXPECT_EQ(transform.LocalScale(), Vector3(3, 3, 3));
    EXPECT_EQ(completions, 1);
}

// The pause is longer than the whole tween, so any time counted during it would show.
TEST(TweenTest, PausedTweenHoldsUntilPlayedAgain) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    Tween fade = FadeTo(s, 1.0f, 0.5f).SetEase(Ease::Linear);
    runtime.Step(8, kStep);
    fade.Pause();
    EXPECT_TRUE(fade.IsActive());
    EXPECT_FALSE(fade.IsPlaying());
    runtime.Step(64, kStep);
    // Still the 8 of 32 frames from before the pause.
    EXPECT_NEAR(s->alpha, 0.25f, 1e-6f);
    fade.Play();
    // 8 + 23 = 31 frames of playing time, one short of the end.
    runtime.Step(23, kStep);
    EXPECT_TRUE(fade.IsPlaying());
    runtime.Step(1, kStep);
    EXPECT_EQ(s->alpha, 1.0f);
    EXPECT_FALSE(fade.IsActive());
}

// ---------------------------------------------------------------- liveness and runtimes

struct DestroyCase {
    const char* name;
    bool wholeObject;
    bool immediate;
    int moveCompletions;  // the transform's tween lives as long as the object
};

class TweenDestroyTest : public ::testing::TestWithParam<DestroyCase> {};

// Runs one tween on the component and one on its transform, then destroys either the component or
// the whole object.
TEST_P(TweenDestroyTest, TweenDiesWithItsTargetWithoutAnotherCall) {
    const DestroyCase& c = GetParam();
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    int writes = 0;
    int updates = 0;
    int completions = 0;
    int moveCompletions = 0;
    // Written out instead of using FadeTo, because the writes have to be counted outside the
    // swatch, which is gone when they are compared.
    Tween fade = Tween::To(
                     s, [s] { return s->alpha; },
                     [s, &writes](float a) {
                         s->alpha = a;  // freed memory, were it called too late
                         ++writes;
                     },
                     0.0f, 1.0f)
                     .OnUpdate([&] { ++updates; })
                     .OnComplete([&] { ++completions; });
    Tween move = Tween::MoveLocal(s->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++moveCompletions; });
    runtime.Step(8, kStep);

    if (c.wholeObject)
        c.immediate ? DestroyImmediate(&s->GetGameObject()) : Destroy(&s->GetGameObject());
    else
        c.immediate ? DestroyImmediate(s) : Destroy(s);
    // With deferred destruction the target lives through the next frame and gets one more write
    // before it goes.
    const int expectedWrites = writes + (c.immediate ? 0 : 1);  // a deferred one goes at the frame's end
    runtime.Step(128, kStep);

    EXPECT_EQ(writes, expectedWrites);
    // OnUpdate is called once for each write, so the two counts stay equal.
    EXPECT_EQ(updates, expectedWrites);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(fade.IsActive());
    // The transform outlives its component, so that tween runs to its end when only the component
    // was destroyed.
    EXPECT_EQ(moveCompletions, c.moveCompletions);
    // Inactive in every row, either completed or gone with the object.
    EXPECT_FALSE(move.IsActive());
}

INSTANTIATE_TEST_SUITE_P(Table, TweenDestroyTest,
                         ::testing::Values(DestroyCase{"ObjectAtOnce", true, true, 0},
                                           DestroyCase{"ObjectAtFrameEnd", true, false, 0},
                                           DestroyCase{"ComponentAtOnce", false, true, 1},
                                           DestroyCase{"ComponentAtFrameEnd", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TweenTest, TweensStayWithTheirRuntimeAndHandlesOutliveIt) {
    // Declared outside the block so that the handle survives the runtime that owns the tween.
    Tween kept;
    int completions = 0;
    {
        testing::TestRuntime first;
        Swatch* s = MakeSwatch();
        kept = FadeTo(s, 0.0f, 1.0f).OnComplete([&] { ++completions; });
        first.Step(8, kStep);
        EXPECT_TRUE(kept.IsActive());
    }
    EXPECT_FALSE(kept.IsActive());
    // Neither this nor the settings below may reach the tween or its callback, as both went with
    // the runtime.
    kept.Kill(true);
    kept.SetLoops(3).From(1.0f);
    EXPECT_EQ(completions, 0);

    // A new runtime starts clean after the first one is gone, and tweens made now run in it.
    testing::TestRuntime second;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    FadeTo(s, 1.0f, 0.25f).SetEase(Ease::Linear);
    second.Step(16, kStep);
    EXPECT_EQ(s->alpha, 1.0f);
}

// ---------------------------------------------------------------- bad input

TEST(TweenTest, BadSettingsLogOneLineEachAndFallBack) {
    testing::TestRuntime runtime;
    Swatch* s = MakeSwatch();
    s->alpha = 0.0f;
    Swatch* gone = MakeSwatch("Gone");
    DestroyImmediate(gone);
    LogCapture capture;
    int completions = 0;
    // What is left after the corrections is a tween of length 0 with one loop and no delay.
    Tween bad = FadeTo(s, 1.0f, -1.0f).SetLoops(0).SetDelay(-2.0f).OnComplete([&] { ++completions; });
    // A colour can't be the start of a float tween, so the tween keeps the start it would have had
    // without this call.
    bad.From(Color::Black());
    Tween none = FadeTo(gone, 1.0f, 1.0f);
    Tween noSetter = Tween::To(s, [s] { return s->alpha; }, nullptr, 1.0f, 1.0f);
    Tween notANumber = FadeTo(s, std::nanf(""), 1.0f);
    bad.From(std::nanf(""));

    // Messages come in the order of the calls. The missing setter isn't in this list because it is
    // logged as an error.
    EXPECT_EQ(capture.Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "Tween duration -1 s is not valid (it must be 0 or more); 0 is used",
                  "Tween loops 0 is not valid (it must be 1 or more, or -1 for endless); 1 is used",
                  "Tween delay -2 s is not valid (it must be 0 or more); 0 is used",
                  "From was given a value of another kind than the tween's; it is ignored",
                  "Tween::To made no tween: its target has been destroyed",
                  "Tween::To made no tween: its end value is not a finite number",
                  "From was given a value that is not a finite number; it is ignored",
              }));
    EXPECT_EQ(capture.Messages(LogLevel::Error),
              (std::vector<std::string>{"Tween::To made no tween: it needs both a getter and a setter"}));
    // A refused tween still returns a handle, which simply isn't active.
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(noSetter.IsActive());
    EXPECT_FALSE(notANumber.IsActive());
    // One frame is enough for a tween of length 0: it writes its end value and completes once.
    runtime.Step(1, kStep);
    EXPECT_EQ(s->alpha, 1.0f);
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace quodra
