/*
 * Checks when coroutines run by the runtime start, resume, stop and get freed. A test starts a
 * routine, mostly on a component that becomes its owner, steps the runtime a known number of
 * frames, and compares the frame numbers, tick counts or journal lines the routine left behind.
 * Frame waits resume after Update and before LateUpdate, end-of-frame waits after Render. Counters
 * passed by pointer show both how often a routine ran and whether its coroutine frame was
 * destroyed.
 */
#include "platform/core/Routine.h"

#include "Probe.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::Journal;
using testing::Probe;
using Lines = std::vector<std::string>;

// Adds no behaviour of its own, so what a test sees comes from the routines it owns.
class Host : public Component {};

Host* MakeHost(const char* name = "Host", Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->AddComponent<Host>();
}

// Reads 0 until the first Step, so a line ending in "@0" was written before any frame ran.
std::string Frame() { return std::to_string(Time::FrameCount()); }

// Counts how many routine frames were torn down, to prove a stopped routine is freed.
struct Guard {
    // Points outside the coroutine frame, since the count is read after that frame is gone. The
    // int has to outlive any routine that may still be suspended when the runtime is destroyed.
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// The frame in which the wait ended, or 0 while it has not.
Routine ResumeFrameOf(WaitAwaiter wait, std::uint64_t* resumedAt) {
    // The awaiter is a by-value parameter, so it lives in the coroutine frame for as long as the
    // routine is suspended. Writing 0 by accident is impossible: the first frame a wait can end in
    // is frame 1.
    co_await wait;
    *resumedAt = Time::FrameCount();
}

// The loop has no exit, so guard's destructor runs only when somebody destroys the suspended
// coroutine. That makes *destroyed a count of routines stopped from outside.
Routine Ticker(int* ticks, int* destroyed) {
    Guard guard{destroyed};
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}

// ---------------------------------------------------------------- starting and frames

TEST(RoutineTest, StartedRoutineRunsUpToItsFirstWaitAtOnce) {
    Journal journal;
    testing::TestRuntime runtime;
    // The journal comes in as a parameter and not as a capture: parameters are copied into the
    // coroutine frame, while captures stay in the lambda object, which a resumed routine would
    // still need. The other routine lambdas here follow the same rule.
    auto routine = [](Journal* j) -> Routine {
        j->Add("before");
        co_await NextFrame();
        j->Add("after");
    };
    const RoutineId id = MakeHost()->StartRoutine(routine(&journal));
    EXPECT_TRUE(id);
    EXPECT_EQ(journal.Take(), (Lines{"before"}));
    EXPECT_TRUE(runtime->Routines().IsRunning(id));
    runtime.Step();
    EXPECT_EQ(journal.Take(), (Lines{"after"}));
    EXPECT_FALSE(runtime->Routines().IsRunning(id));  // it ended
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST(RoutineTest, RoutineWithoutWaitsEndsInsideStartRoutine) {
    testing::TestRuntime runtime;
    int runs = 0;
    auto routine = [](int* n) -> Routine {
        // The co_return below is what makes this lambda a coroutine, as it has no co_await.
        ++*n;
        co_return;
    };
    // The routine is over before StartRoutine returns, so there is nothing left to name and the id
    // is empty, though the body did run once.
    EXPECT_FALSE(MakeHost()->StartRoutine(routine(&runs)));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST(RoutineTest, NextFrameStartedDuringUpdateResumesInTheFollowingFramesOnly) {
    Journal journal;
    testing::TestRuntime runtime;
    auto routine = [](Journal* j) -> Routine {
        j->Add("begin@" + Frame());
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            j->Add("next@" + Frame());
        }
    };
    Probe* starter = testing::AddProbed(journal, "P");
    // Two frames go by first, so the Update that starts the routine belongs to frame 3. Take then
    // drops the lines from setup and these frames.
    runtime.Step(2);
    journal.Take();
    bool start = true;
    starter->onUpdate = [&](Probe& self) {
        // The exchange makes this true once; later Updates find start already false.
        if (std::exchange(start, false)) self.StartRoutine(routine(&journal));
    };
    // Runs frames 3 to 6. The routine begins inside the Update of frame 3 and is not resumed by
    // that frame's own pass, so its three waits end in frames 4, 5 and 6, after P.Update in each.
    runtime.Step(4);
    EXPECT_EQ(journal.Take(), (Lines{"P.Update", "begin@3", "P.Update", "next@4", "P.Update", "next@5", "P.Update",
                                     "next@6"}));
}

TEST(RoutineTest, NextFrameStartedBetweenFramesResumesInTheNextFrame) {
    testing::TestRuntime runtime;
    runtime.Step(5);
    std::uint64_t resumedAt = 0;
    // Five frames are over and the sixth has not begun, so the next frame is 6.
    MakeHost()->StartRoutine(ResumeFrameOf(NextFrame(), &resumedAt));
    runtime.Step();
    EXPECT_EQ(resumedAt, 6u);
}

TEST(RoutineTest, WaitsResumeAfterUpdateAndEndOfFrameAfterDrawing) {
    Journal journal;
    testing::TestRuntime runtime;
    // The three systems write a marker for their phase, so the journal shows where between them a
    // resumption falls.
    for (FramePhase phase : {FramePhase::Input, FramePhase::LateUpdate, FramePhase::Render}) {
        const char* name = phase == FramePhase::Input ? "input" : phase == FramePhase::LateUpdate ? "late" : "render";
        runtime->AddSystem(phase, [&journal, name] { journal.Add(name); });
    }
    auto routine = [](Journal* j) -> Routine {
        j->Add("begin");
        co_await EndOfFrame();
        j->Add("eof@" + Frame());
        co_await NextFrame();
        j->Add("next@" + Frame());
        co_await EndOfFrame();
        j->Add("eof@" + Frame());
    };
    Probe* starter = testing::AddProbed(journal, "P");
    bool start = true;
    starter->onUpdate = [&](Probe& self) {
        if (std::exchange(start, false)) self.StartRoutine(routine(&journal));
    };
    // Drops the lines written while the probe was added. Start has not run yet, so P.Start still
    // shows up in frame 1.
    journal.Take();
    runtime.Step(2);
    // In frame 1 the routine begins in Update and reaches its end-of-frame wait in time for the
    // same frame, hence eof@1 after render. The NextFrame asked for there ends in frame 2 between
    // Update and late, early enough for the following EndOfFrame to end in frame 2 as well.
    EXPECT_EQ(journal.Take(), (Lines{"input", "P.Start", "P.Update", "begin", "late", "render", "eof@1",  //
                                     "input", "P.Update", "next@2", "late", "render", "eof@2"}));
}

TEST(RoutineTest, EndOfFrameAwaitedAtEndOfFrameWaitsForTheNextFrame) {
    Journal journal;
    testing::TestRuntime runtime;
    auto routine = [](Journal* j) -> Routine {
        co_await EndOfFrame();
        j->Add("eof@" + Frame());
        co_await EndOfFrame();
        j->Add("eof@" + Frame());
    };
    MakeHost()->StartRoutine(routine(&journal));
    // The second wait is asked for while the end of frame 1 is being handled, and must not be met
    // by that same pass, or eof@1 would appear twice. The third step shows that nothing follows
    // eof@2.
    runtime.Step(3);
    EXPECT_EQ(journal.Take(), (Lines{"eof@1", "eof@2"}));
}

TEST(RoutineTest, RoutineStartedByAnotherDuringResumptionWaitsForTheNextFrame) {
    testing::TestRuntime runtime;
    std::uint64_t innerResumedAt = 0;
    Host* host = MakeHost();
    auto outer = [](Host* h, std::uint64_t* at) -> Routine {
        co_await NextFrame();
        // Runs in the middle of the pass that resumes waits in frame 1. If that pass also took up
        // waits added while it runs, the inner routine would resume at 1 instead of 2.
        h->StartRoutine(ResumeFrameOf(NextFrame(), at));
    };
    host->StartRoutine(outer(host, &innerResumedAt));
    runtime.Step();
    EXPECT_EQ(innerResumedAt, 0u);
    runtime.Step();
    EXPECT_EQ(innerResumedAt, 2u);
}

// ---------------------------------------------------------------- seconds and time scale

struct WaitCase {
    const char* name;
    bool realTime;      // WaitRealSeconds rather than WaitSeconds
    double seconds;
    double timeScale;
    double dt;          // real seconds per frame
    int frames;         // frames until it resumes; 0: never
    // By default the clock has already moved when the wait begins; the cases with 0 begin at time
    // zero, where the sums round differently.
    int warmup = 3;     // frames run before the routine starts
    // GoogleTest finds this by argument-dependent lookup and prints the case name in failures
    // instead of the raw bytes.
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesInExactlyTheFrameItsClockReachesTheWait) {
    const WaitCase& c = GetParam();
    testing::TestRuntime runtime;
    // Set before the warmup, so those frames already advance game time at the scale under test.
    runtime->SetTimeScale(c.timeScale);
    runtime.Step(c.warmup, c.dt);
    std::uint64_t resumedAt = 0;
    MakeHost()->StartRoutine(
        ResumeFrameOf(c.realTime ? WaitRealSeconds(c.seconds) : WaitSeconds(c.seconds), &resumedAt));

    // With frames at 4, three steps must pass without a resumption and the fourth, below, must
    // bring it. With frames at 0 the wait has to hold for 1000 steps.
    const int limit = c.frames == 0 ? 1000 : c.frames - 1;
    for (int i = 0; i < limit; ++i) {
        runtime.Step(1, c.dt);
        ASSERT_EQ(resumedAt, 0u) << "resumed early, in frame " << resumedAt;
    }
    if (c.frames == 0) return;
    runtime.Step(1, c.dt);
    // Frames are counted from the start of the runtime: 3 warmup frames and a wait of 4 give frame
    // 7.
    EXPECT_EQ(resumedAt, static_cast<std::uint64_t>(c.warmup + c.frames));
}

// The frame count is the wait divided by the clock's advance per frame, rounded up. Game time
// advances by dt times scale: 0.125 at scale 2 is 0.25 a frame, so 1 second takes 4 frames. Real
// time ignores the scale, so the same dt takes 8. Steps of 0.3 reach 0.9 after three frames and
// pass 1.0 in the fourth. A wait of zero still costs one frame.
INSTANTIATE_TEST_SUITE_P(
    Clocks, RoutineWaitTest,
    ::testing::Values(
        // Steps whose sums land a hair short of the wait must not cost an extra frame.
        WaitCase{"GameQuarterSteps", false, 1.0, 1.0, 0.25, 4},
        WaitCase{"GameTenthSteps", false, 1.0, 1.0, 0.1, 10, 0},
        WaitCase{"GameTenthStepsMidRun", false, 1.0, 1.0, 0.1, 10},
        WaitCase{"GameSixtyFps", false, 1.0, 1.0, 1.0 / 60.0, 60},
        WaitCase{"GameOvershootingSteps", false, 1.0, 1.0, 0.3, 4},
        WaitCase{"GameZeroSecondsNextFrame", false, 0.0, 1.0, 0.25, 1},
        WaitCase{"GameAtScaleTwoTakesHalfTheRealTime", false, 1.0, 2.0, 0.125, 4},
        WaitCase{"GameAtScaleTwoSixtyFps", false, 1.0, 2.0, 1.0 / 60.0, 30, 0},
        WaitCase{"GameAtScaleHalfTakesTwiceTheRealTime", false, 1.0, 0.5, 0.25, 8},
        WaitCase{"GameAtScaleZeroNeverResumes", false, 1.0, 0.0, 0.25, 0},
        WaitCase{"RealAtScaleOne", true, 1.0, 1.0, 0.25, 4},
        WaitCase{"RealAtScaleZero", true, 1.0, 0.0, 0.25, 4},
        WaitCase{"RealAtScaleZeroTenthSteps", true, 1.0, 0.0, 0.1, 10, 0},
        WaitCase{"RealAtScaleZeroSixtyFps", true, 1.0, 0.0, 1.0 / 60.0, 60},
        WaitCase{"RealAtScaleTwo", true, 1.0, 2.0, 0.125, 8}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(RoutineTest, GameSecondsPauseWhileTheTimeScaleIsZero) {
    testing::TestRuntime runtime;
    std::uint64_t resumedAt = 0;
    double gameTimeAtResume = 0.0;
    auto routine = [](std::uint64_t* at, double* gameTime) -> Routine {
        co_await WaitSeconds(1.0);
        *at = Time::FrameCount();
        *gameTime = Time::GameTime();
    };
    MakeHost()->StartRoutine(routine(&resumedAt, &gameTimeAtResume));
    runtime.Step(2, 0.25);  // half way
    runtime->SetTimeScale(0.0);
    // Five real seconds pass here, far more than the half second still missing, but game time
    // stands still.
    runtime.Step(20, 0.25);
    EXPECT_EQ(resumedAt, 0u);
    runtime->SetTimeScale(1.0);
    runtime.Step(1, 0.25);
    EXPECT_EQ(resumedAt, 0u);
    runtime.Step(1, 0.25);
    // 2 frames before the pause, 20 during it and 2 after it. Steps of 0.25 add up exactly in
    // binary, so the game time below can be compared with 1.0 without a tolerance.
    EXPECT_EQ(resumedAt, 24u);
    EXPECT_EQ(gameTimeAtResume, 1.0);
}

TEST(RoutineTest, WaitStartedDuringAFrameCountsFromThatFramesTime) {
    Journal journal;
    testing::TestRuntime runtime;
    std::uint64_t resumedAt = 0;
    Probe* starter = testing::AddProbed(journal, "P");
    bool start = true;
    starter->onUpdate = [&](Probe& self) {
        // The frame test comes first: with the operands swapped, the exchange would use up start
        // in frame 1 and the routine would not be started at all.
        if (Time::FrameCount() == 2 && std::exchange(start, false))
            self.StartRoutine(ResumeFrameOf(WaitSeconds(0.5), &resumedAt));
    };
    // Frame 3 ends the loop at 0.75 s, a quarter second short.
    runtime.Step(3, 0.25);
    EXPECT_EQ(resumedAt, 0u);
    runtime.Step(1, 0.25);
    EXPECT_EQ(resumedAt, 4u);  // began at 0.5 s, in frame 2; 1.0 s is frame 4
}

// ---------------------------------------------------------------- conditions

TEST(RoutineTest, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
    testing::TestRuntime runtime;
    bool ready = false;
    int checks = 0;
    std::uint64_t resumedAt = 0;
    // The condition counts its own calls. Four calls in four frames also show that it was not
    // asked when the wait began, which would have made five.
    MakeHost()->StartRoutine(ResumeFrameOf(WaitUntil([&] {
                                               ++checks;
                                               return ready;
                                           }),
                                           &resumedAt));
    runtime.Step(4);
    EXPECT_EQ(resumedAt, 0u);
    EXPECT_EQ(checks, 4);  // once a frame
    ready = true;
    runtime.Step();
    EXPECT_EQ(resumedAt, 5u);
    runtime.Step(3);
    EXPECT_EQ(checks, 5);  // not asked again after it resumed
}

TEST(RoutineTest, WaitUntilAlreadyTrueStillWaitsForTheNextFrame) {
    Journal journal;
    testing::TestRuntime runtime;
    std::uint64_t resumedAt = 0;
    Probe* starter = testing::AddProbed(journal, "P");
    bool start = true;
    starter->onUpdate = [&](Probe& self) {
        // The Update of frame 1 runs before that frame's waits are looked at, so a condition that
        // already holds could end the wait in frame 1 if the wait were not kept for the next
        // frame.
        if (std::exchange(start, false)) self.StartRoutine(ResumeFrameOf(WaitUntil([] { return true; }), &resumedAt));
    };
    runtime.Step();
    EXPECT_EQ(resumedAt, 0u);
    runtime.Step();
    EXPECT_EQ(resumedAt, 2u);
}

// ---------------------------------------------------------------- nesting

Routine Child(Journal* j, const char* name, int frames) {
    j->Add(std::string(name) + ".begin@" + Frame());
    // With frames at 0 the loop is skipped and the routine ends without suspending; with 2, begun
    // before the first step, it ends in frame 2.
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    j->Add(std::string(name) + ".end@" + Frame());
}

TEST(RoutineTest, AwaitedRoutineRunsToItsEndBeforeTheAwaitingOneGoesOn) {
    Journal journal;
    testing::TestRuntime runtime;
    auto parent = [](Journal* j) -> Routine {
        j->Add("parent.begin@" + Frame());
        co_await Child(j, "slow", 2);
        j->Add("parent.middle@" + Frame());
        co_await Child(j, "instant", 0);
        j->Add("parent.end@" + Frame());
    };
    MakeHost()->StartRoutine(parent(&journal));
    // The awaited routine begins at once, inside the same StartRoutine call, and runs up to its
    // own first wait.
    EXPECT_EQ(journal.Take(), (Lines{"parent.begin@0", "slow.begin@0"}));
    runtime.Step();
    EXPECT_TRUE(journal.Lines().empty());
    runtime.Step();
    // One resumption in frame 2 carries both routines through: slow ends, the parent goes on, and
    // the instant child starts and ends without costing a frame.
    EXPECT_EQ(journal.Take(), (Lines{"slow.end@2", "parent.middle@2", "instant.begin@2", "instant.end@2",
                                     "parent.end@2"}));
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST(RoutineTest, RoutinesNestSeveralLevelsWithWaitsAtEachLevel) {
    Journal journal;
    testing::TestRuntime runtime;
    // C++ allows no functions inside a function, so static members of a local struct hold the
    // three levels.
    struct Levels {
        static Routine Inner(Journal* j) {
            co_await WaitSeconds(0.5);
            j->Add("inner@" + Frame());
        }
        static Routine Middle(Journal* j) {
            co_await Inner(j);
            co_await NextFrame();
            j->Add("middle@" + Frame());
        }
        static Routine Outer(Journal* j) {
            co_await Middle(j);
            co_await EndOfFrame();
            j->Add("outer@" + Frame());
        }
    };
    MakeHost()->StartRoutine(Levels::Outer(&journal));
    runtime.Step(5, 0.25);
    // Half a second at 0.25 a frame ends in frame 2 and Middle's NextFrame in frame 3. Outer then
    // asks for the end of the frame while frame 3 is still running, so it also finishes in 3. The
    // last two steps show that nothing runs twice.
    EXPECT_EQ(journal.Take(), (Lines{"inner@2", "middle@3", "outer@3"}));
}

Routine GuardedInner(Journal* j, int* destroyed) {
    Guard guard{destroyed};
    co_await NextFrame();
    j->Add("inner.resumed");
}

Routine GuardedOuter(Journal* j, int* destroyed) {
    // Shares its counter with the inner routine, so 2 means that both coroutine frames are gone.
    Guard guard{destroyed};
    co_await GuardedInner(j, destroyed);
    j->Add("outer.resumed");
}

TEST(RoutineTest, StoppingAnAwaitingRoutineStopsAndFreesTheAwaitedOneToo) {
    Journal journal;
    testing::TestRuntime runtime;
    int destroyed = 0;
    Host* host = MakeHost();
    const RoutineId id = host->StartRoutine(GuardedOuter(&journal, &destroyed));
    host->StopRoutine(id);
    // Read before any step: stopping a suspended routine frees it within the call, along with the
    // one it awaits.
    EXPECT_EQ(destroyed, 2);
    runtime.Step(3);
    EXPECT_TRUE(journal.Lines().empty());
}

// ---------------------------------------------------------------- stopping with the owner

struct OwnerStopCase {
    const char* name;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*stop)(Host& host);
    void (*restore)(Host& host);  // null when nothing can bring it back
    int ticksAfterStop;           // a deferred Destroy leaves the owner one more frame
    friend void PrintTo(const OwnerStopCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineOwnerStopTest : public ::testing::TestWithParam<OwnerStopCase> {};

TEST_P(RoutineOwnerStopTest, RoutineStopsWithItsOwnerAndNeverRunsAgain) {
    const OwnerStopCase& c = GetParam();
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("Parent");
    // The host sits under a parent so that the cases acting on the parent have one to reach
    // through Parent().
    Host* host = MakeHost("Host", &parent->GetTransform());
    int ticks = 0;
    int destroyed = 0;
    host->StartRoutine(Ticker(&ticks, &destroyed));
    runtime.Step(3);
    ASSERT_EQ(ticks, 3);

    c.stop(*host);
    runtime.Step(3);
    // With ticksAfterStop at 1 the total is 4: an owner given to Destroy lives to the end of the
    // frame, so it still gets that frame's resumption.
    EXPECT_EQ(ticks, 3 + c.ticksAfterStop);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
    // A null restore marks the cases where the host was destroyed, and its pointer must not be
    // used again.
    if (c.restore) {
        c.restore(*host);
        // Without this check, missing ticks could simply mean that the owner was still switched
        // off.
        ASSERT_TRUE(host->IsActiveAndEnabled());
        runtime.Step(3);
        EXPECT_EQ(ticks, 3 + c.ticksAfterStop);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineOwnerStopTest,
    ::testing::Values(
        OwnerStopCase{"DisableComponent", [](Host& h) { h.SetEnabled(false); }, [](Host& h) { h.SetEnabled(true); },
                      0},
        OwnerStopCase{"DeactivateObject", [](Host& h) { h.GetGameObject().SetActive(false); },
                      [](Host& h) { h.GetGameObject().SetActive(true); }, 0},
        OwnerStopCase{"DeactivateParent",
                      [](Host& h) { h.GetTransform().Parent()->GetGameObject().SetActive(false); },
                      [](Host& h) { h.GetTransform().Parent()->GetGameObject().SetActive(true); }, 0},
        OwnerStopCase{"DestroyImmediateComponent", [](Host& h) { DestroyImmediate(&h); }, nullptr, 0},
        OwnerStopCase{"DestroyImmediateObject", [](Host& h) { DestroyImmediate(&h.GetGameObject()); }, nullptr, 0},
        OwnerStopCase{"DestroyImmediateParent",
                      [](Host& h) { DestroyImmediate(&h.GetTransform().Parent()->GetGameObject()); }, nullptr, 0},
        OwnerStopCase{"DestroyObject", [](Host& h) { Destroy(&h.GetGameObject()); }, nullptr, 1},
        OwnerStopCase{"DestroyComponent", [](Host& h) { Destroy(&h); }, nullptr, 1}),
    [](const ::testing::TestParamInfo<OwnerStopCase>& info) { return std::string(info.param.name); });

TEST(RoutineTest, OwnerDisabledEarlierInTheFrameSkipsThatFramesResumption) {
    Journal journal;
    testing::TestRuntime runtime;
    Probe* switcher = testing::AddProbed(journal, "S");
    Host* host = MakeHost();
    int ticks = 0;
    int destroyed = 0;
    host->StartRoutine(Ticker(&ticks, &destroyed));
    runtime.Step(2);
    // Takes effect in the Update of frame 3, before that frame's waits are resumed. The tick due
    // in frame 3 is therefore lost, and the count stays at 2.
    switcher->onUpdate = [host](Probe&) { host->SetEnabled(false); };
    runtime.Step();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(destroyed, 1);
}

Routine EndOfFrameTicker(int* ticks) {
    // The counterpart of Ticker for the end-of-frame pass.
    for (;;) {
        co_await EndOfFrame();
        ++*ticks;
    }
}

TEST(RoutineTest, EndOfFrameWaitStopsWhenTheOwnerIsDisabledLateInTheFrame) {
    testing::TestRuntime runtime;
    Host* host = MakeHost();
    int ticks = 0;
    host->StartRoutine(EndOfFrameTicker(&ticks));
    runtime.Step(2);
    ASSERT_EQ(ticks, 2);
    // After the frame waits were looked at, before the end of the frame.
    runtime->AddSystem(FramePhase::LateUpdate, [host] { host->SetEnabled(false); });
    runtime.Step(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST(RoutineTest, RoutineStartedInAwakeStopsWhenThatAwakeDisablesItsComponent) {
    int ticks = 0, destroyed = 0;
    Journal journal;
    testing::TestRuntime runtime;
    GameObject* object = GameObject::Create("A");
    // Adding a component to an inactive object puts off its Awake, which leaves time to set
    // onAwake. SetActive(true) below then calls it.
    object->SetActive(false);
    object->AddComponent<Probe>(journal)->onAwake = [&](Probe& self) {
        self.StartRoutine(Ticker(&ticks, &destroyed));
        self.SetEnabled(false);
    };
    object->SetActive(true);
    // Neither OnEnable nor OnDisable is written, since the component switched itself off before it
    // was enabled. The routine has to be stopped without the help of those hooks.
    EXPECT_EQ(journal.Take(), (Lines{"A.Awake"}));
    runtime.Step(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(destroyed, 1);
}

// The same, for a component made after the frame waits were looked at: only the
// end-of-frame pass can catch it.
TEST(RoutineTest, ComponentSwitchedOffInItsAwakeLateInTheFrameKeepsNoEndOfFrameRoutine) {
    int ticks = 0;
    Journal journal;
    testing::TestRuntime runtime;
    bool spawn = true;
    runtime->AddSystem(FramePhase::LateUpdate, [&] {
        // The system is called in each of the three frames but makes the object in the first
        // alone.
        if (!std::exchange(spawn, false)) return;
        GameObject* object = GameObject::Create("Late");
        object->SetActive(false);
        object->AddComponent<Probe>(journal)->onAwake = [&](Probe& self) {
            self.StartRoutine(EndOfFrameTicker(&ticks));
            self.SetEnabled(false);
        };
        object->SetActive(true);
    });
    runtime.Step(3);
    EXPECT_EQ(journal.Lines(), (Lines{"Late.Awake"}));
    EXPECT_EQ(ticks, 0);
}

TEST(RoutineTest, RoutineDeactivatingItsOwnObjectIsNotResumedAgain) {
    Journal journal;
    testing::TestRuntime runtime;
    int destroyed = 0;
    auto routine = [](Host* h, Journal* j, int* d) -> Routine {
        Guard guard{d};
        co_await NextFrame();
        h->GetGameObject().SetActive(false);  // stops this very routine once it suspends
        co_await NextFrame();
        j->Add("resumed after its owner went away");
    };
    Host* host = MakeHost();
    host->StartRoutine(routine(host, &journal, &destroyed));
    runtime.Step();
    // Checked after a single step: the coroutine is freed in the frame in which it suspends again.
    EXPECT_EQ(destroyed, 1);
    // Bringing the owner back must not bring back the routine.
    host->GetGameObject().SetActive(true);
    runtime.Step(3);
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(RoutineTest, StartRoutineOnAnInactiveComponentLogsAndNeverRunsIt) {
    testing::TestRuntime runtime;
    LogCapture log;
    Host* host = MakeHost("Sleeper");
    host->GetGameObject().SetActive(false);
    int runs = 0;
    auto routine = [](int* n) -> Routine {
        ++*n;
        co_return;
    };
    // Calling routine only makes the coroutine; its body waits for StartRoutine to run it. That is
    // why runs can stay 0 when the start is refused.
    EXPECT_FALSE(host->StartRoutine(routine(&runs)));
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{
                                 {LogLevel::Error, "Routine couldn't be started because 'Sleeper' is not active and enabled"}}));
    runtime.Step(2);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

// ---------------------------------------------------------------- stopping by id

TEST(RoutineTest, StopRoutineStopsOnlyThatRoutine) {
    int ticksA = 0, ticksB = 0, destroyed = 0;  // outlive the runtime and the routines it ends
    testing::TestRuntime runtime;
    Host* host = MakeHost();
    const RoutineId a = host->StartRoutine(Ticker(&ticksA, &destroyed));
    const RoutineId b = host->StartRoutine(Ticker(&ticksB, &destroyed));
    ASSERT_FALSE(a == b);
    runtime.Step(2);
    host->StopRoutine(a);
    // The id stops counting as running within the call, with no step needed.
    EXPECT_FALSE(runtime->Routines().IsRunning(a));
    EXPECT_TRUE(runtime->Routines().IsRunning(b));
    EXPECT_EQ(destroyed, 1);
    runtime.Step(3);
    // Routine a ticked in the first two frames, b in all five.
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 5);
    host->StopRoutine(a);  // stopping again does nothing
    host->StopRoutine(RoutineId{});
    EXPECT_TRUE(runtime->Routines().IsRunning(b));
}

TEST(RoutineTest, StopAllRoutinesLeavesOtherComponentsRoutinesRunning) {
    int ticksA1 = 0, ticksA2 = 0, ticksB = 0, destroyed = 0;
    testing::TestRuntime runtime;
    Host* host = MakeHost("A");
    Host* other = MakeHost("B");
    host->StartRoutine(Ticker(&ticksA1, &destroyed));
    host->StartRoutine(Ticker(&ticksA2, &destroyed));
    other->StartRoutine(Ticker(&ticksB, &destroyed));
    runtime.Step();
    host->StopAllRoutines();
    runtime.Step(2);
    EXPECT_EQ(ticksA1, 1);
    EXPECT_EQ(ticksA2, 1);
    EXPECT_EQ(ticksB, 3);
    // Only A's two routines are gone here. B's is still suspended and is freed with the runtime,
    // which adds to the counter once more, so the counters are declared before the runtime.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(runtime->Routines().Count(), 1u);
}

TEST(RoutineTest, RoutineStoppingItselfIsFreedAfterItSuspends) {
    Journal journal;
    testing::TestRuntime runtime;
    int destroyed = 0;
    Host* host = MakeHost();
    // The id is not known until StartRoutine returns, so the routine gets a pointer and reads it
    // after its first wait, when the assignment below has been made.
    RoutineId self;
    auto routine = [](Host* h, const RoutineId* id, Journal* j, int* d) -> Routine {
        Guard guard{d};
        co_await NextFrame();
        // A coroutine may not be destroyed while it is running, so the stop is carried out when
        // the next co_await suspends it.
        h->StopRoutine(*id);
        co_await NextFrame();
        j->Add("ran after stopping itself");
    };
    self = host->StartRoutine(routine(host, &self, &journal, &destroyed));
    runtime.Step(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(RoutineTest, RoutineStoppedByAnEarlierOneInTheSameFrameDoesNotRun) {
    testing::TestRuntime runtime;
    Host* host = MakeHost();
    int ticks = 0, destroyed = 0;
    RoutineId victim;
    auto stopper = [](Host* h, RoutineId* target) -> Routine {
        co_await NextFrame();
        h->StopRoutine(*target);
    };
    // The order of these two starts matters: the stopper is resumed first in frame 1, when the
    // ticker's wait is due in the same pass. The ticker must be skipped there, so it has no ticks
    // at all.
    host->StartRoutine(stopper(host, &victim));
    victim = host->StartRoutine(Ticker(&ticks, &destroyed));
    runtime.Step(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(destroyed, 1);
}

// ---------------------------------------------------------------- failures

Routine ThrowsAfterFrames(int frames, int* destroyed, bool* ranPastThrow) {
    // Counts the teardown after a throw as well, since unwinding destroys the coroutine's locals.
    Guard guard{destroyed};
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    // The callers pass 0, 1 or 2, so the condition holds for them and *ranPastThrow stays false.
    // With 0 the throw comes before any wait.
    if (frames >= 0) throw std::runtime_error("boom");
    *ranPastThrow = true;
}

TEST(RoutineTest, ExceptionInARoutineIsLoggedAndStopsOnlyThatRoutine) {
    int destroyed = 0, ticks = 0, tickerDestroyed = 0;
    testing::TestRuntime runtime;
    LogCapture log;
    Host* host = MakeHost();
    bool ranPastThrow = false;
    const RoutineId failing = host->StartRoutine(ThrowsAfterFrames(2, &destroyed, &ranPastThrow));
    // Has its own counter, so that destroyed speaks for the failing routine alone.
    host->StartRoutine(Ticker(&ticks, &tickerDestroyed));
    runtime.Step();
    EXPECT_TRUE(log.Entries().empty());
    runtime.Step();
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "Routine stopped by an exception: boom"}}));
    EXPECT_FALSE(runtime->Routines().IsRunning(failing));
    EXPECT_EQ(destroyed, 1);
    runtime.Step(2);
    // The ticker on the same host ran in all four frames, including frame 2, in which the other
    // routine threw.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(host->IsActiveAndEnabled());
    EXPECT_FALSE(ranPastThrow);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(RoutineTest, ExceptionBeforeTheFirstWaitIsLoggedAndGivesNoId) {
    testing::TestRuntime runtime;
    LogCapture log;
    int destroyed = 0;
    bool ranPastThrow = false;
    // The exception is raised inside StartRoutine and ends there: the caller sees an empty id, and
    // the message goes to the log.
    EXPECT_FALSE(MakeHost()->StartRoutine(ThrowsAfterFrames(0, &destroyed, &ranPastThrow)));
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Routine stopped by an exception: boom"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime->Routines().Count(), 0u);
}

TEST(RoutineTest, ExceptionOfAnyTypeIsLogged) {
    testing::TestRuntime runtime;
    LogCapture log;
    auto routine = []() -> Routine {
        co_await NextFrame();
        // An int is not a std::exception and has no what(), so the logged message carries no text
        // after a colon.
        throw 42;
    };
    MakeHost()->StartRoutine(routine());
    runtime.Step();
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Routine stopped by an exception"}));
}

TEST(RoutineTest, ExceptionInAnAwaitedRoutineEndsTheAwaitingOneToo) {
    testing::TestRuntime runtime;
    LogCapture log;
    Journal journal;
    int destroyed = 0;
    bool ranPastThrow = false;
    auto parent = [](Journal* j, int* d, bool* past) -> Routine {
        Guard guard{d};
        co_await ThrowsAfterFrames(1, d, past);
        j->Add("parent went on");
        co_await NextFrame();
    };
    const RoutineId id = MakeHost()->StartRoutine(parent(&journal, &destroyed, &ranPastThrow));
    runtime.Step(3);
    // One failure gives one message, even though two routines end by it.
    EXPECT_EQ(log.Messages(LogLevel::Error), (std::vector<std::string>{"Routine stopped by an exception: boom"}));
    EXPECT_TRUE(journal.Lines().empty());
    // One guard belongs to the awaited routine, the other to its parent.
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(runtime->Routines().IsRunning(id));
}

TEST(RoutineTest, RoutineWithoutAnOwnerRunsUntilItEnds) {
    testing::TestRuntime runtime;
    std::uint64_t resumedAt = 0;
    // Started on the runtime's routines directly with a null owner, so there is no component whose
    // state could stop it. Four frames of 0.25 real seconds bring it to its end.
    const RoutineId id = runtime->Routines().Start(ResumeFrameOf(WaitRealSeconds(1.0), &resumedAt), nullptr);
    EXPECT_TRUE(runtime->Routines().IsRunning(id));
    runtime.Step(4, 0.25);
    EXPECT_EQ(resumedAt, 4u);
    EXPECT_FALSE(runtime->Routines().IsRunning(id));
}

}  // namespace
}  // namespace quodra
