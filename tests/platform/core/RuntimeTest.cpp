/*
 * Steps a runtime through frames by hand and checks the order of the phases, the clocks, which
 * runtime is current and how long the program may wait before the next frame. Systems, routines
 * and probes leave their traces in a journal or in counters, and the tests compare these after a
 * step. The step function belongs to the test wrapper, while the arrow reaches the runtime itself.
 * Taking the journal's lines also empties it, so a later check sees just what was written since.
 */
#include "platform/core/Runtime.h"

#include "Probe.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using testing::AddProbed;
using testing::Journal;
using testing::Probe;
using Lines = std::vector<std::string>;

TEST(RuntimeTest, AFrameRunsItsPhasesInOrder) {
    Journal journal;
    testing::TestRuntime runtime;
    // Registered out of order: the phase decides, not the order of registration.
    const std::pair<FramePhase, const char*> systems[] = {{FramePhase::Render, "render"},
                                                          {FramePhase::Tweens, "tweens"},
                                                          {FramePhase::Input, "input"},
                                                          {FramePhase::LateUpdate, "late"},
                                                          {FramePhase::Physics, "physics"}};
    // The init-capture copies the pointer into the system. C++17 doesn't let a lambda capture a
    // structured binding by its plain name.
    for (const auto& [phase, name] : systems) runtime->AddSystem(phase, [&journal, name = name] { journal.Add(name); });
    runtime->RegisterScene("Next", [&] { AddProbed(journal, "N"); });

    Probe* player = AddProbed(journal, "P");
    Probe* doomed = AddProbed(journal, "D");
    // The journal is passed as an argument because a coroutine copies its parameters into its own
    // frame, while captures stay in the lambda object and die with it.
    auto routine = [](Journal* j) -> Routine {
        co_await NextFrame();
        j->Add("routine.next");
        co_await EndOfFrame();
        j->Add("routine.eof");
    };
    player->StartRoutine(routine(&journal));
    // Takes effect at the end of the frame, so D still gets its Start and Update below.
    Destroy(&doomed->GetGameObject());
    runtime->LoadSceneAsync("Next");
    // Drops the lines written while setting up, leaving the list below to one frame.
    journal.Take();

    runtime.Step();
    // Starts come after physics and before the first Update, and the routine resumes once the
    // updates are done. After rendering come the end-of-frame routine, then the destroyed object,
    // and last the scene switch, which removes P before it wakes N.
    EXPECT_EQ(journal.Take(),
              (Lines{"input", "physics", "P.Start", "D.Start", "P.Update", "D.Update", "routine.next", "late", "tweens",
                     "render", "routine.eof", "D.OnDisable", "D.OnDestroy", "P.OnDisable", "P.OnDestroy", "N.Awake",
                     "N.OnEnable"}));
    EXPECT_FALSE(runtime->InFrame());
}

TEST(RuntimeTest, SystemsAddedOrRemovedDuringAFrameChangeTheNextFrames) {
    testing::TestRuntime runtime;
    int outer = 0, added = 0, selfRemoving = 0;
    Runtime::SystemId addedId = 0, selfId = 0;
    // Adds the second system in the first frame only. Frame 1 leaves added at 0 and frame 2 brings
    // it to 1; after its removal, frames 3 and 4 raise just outer, to 4.
    runtime->AddSystem(FramePhase::Input, [&] {
        if (++outer == 1) addedId = runtime->AddSystem(FramePhase::Input, [&] { ++added; });
    });
    // The lambda captures selfId by reference, since the id is assigned only after AddSystem
    // returns, before the first step reads it.
    selfId = runtime->AddSystem(FramePhase::Physics, [&] {
        ++selfRemoving;
        runtime->RemoveSystem(selfId);  // its own step must stay valid to its end
    });
    runtime.Step();
    EXPECT_EQ(added, 0);
    runtime.Step();
    EXPECT_EQ(added, 1);
    runtime->RemoveSystem(addedId);
    // An id that was never handed out is ignored; the outer system keeps running.
    runtime->RemoveSystem(12345);
    runtime.Step(2);
    EXPECT_EQ(outer, 4);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(selfRemoving, 1);
}

TEST(RuntimeTest, ClocksFollowTheStepsAndTheTimeScale) {
    testing::TestRuntime runtime;
    // A reference, so each check below sees the values left by the latest tick.
    const FrameClock& clock = runtime->Clock();
    EXPECT_EQ(clock.frame, 0u);
    runtime->Tick(0.5);
    EXPECT_EQ(clock.frame, 1u);
    EXPECT_EQ(clock.deltaTime, 0.5);
    EXPECT_EQ(clock.gameTime, 0.5);

    runtime->SetTimeScale(2.0);
    // Game time moves by 0.25 * 2 = 0.5, from 0.5 to 1.0, and real time by 0.25, to 0.75. These
    // numbers are exact in binary, which allows comparing without a tolerance.
    runtime->Tick(0.25);
    EXPECT_EQ(clock.deltaTime, 0.5);
    EXPECT_EQ(clock.unscaledDeltaTime, 0.25);
    EXPECT_EQ(clock.gameTime, 1.0);
    EXPECT_EQ(clock.realTime, 0.75);

    runtime->SetTimeScale(-3.0);  // counts as a pause
    EXPECT_EQ(clock.timeScale, 0.0);
    runtime->Tick(0.25);
    EXPECT_EQ(clock.deltaTime, 0.0);
    EXPECT_EQ(clock.gameTime, 1.0);
    EXPECT_EQ(clock.realTime, 1.0);

    runtime->SetTimeScale(1.0);
    runtime->Tick(-1.0);  // a clock never runs backwards
    // The negative tick still counts as a frame, the fourth, but one of zero length.
    EXPECT_EQ(clock.frame, 4u);
    EXPECT_EQ(clock.unscaledDeltaTime, 0.0);
    EXPECT_EQ(clock.realTime, 1.0);
    EXPECT_EQ(clock.gameTime, 1.0);
}

TEST(RuntimeTest, TimeReadsTheClockOfTheFrameBeingRun) {
    testing::TestRuntime runtime;
    std::vector<double> seen;
    runtime->AddSystem(FramePhase::Input, [&] {
        seen = {static_cast<double>(Time::FrameCount()), Time::DeltaTime(), Time::UnscaledDeltaTime(),
                Time::GameTime(), Time::RealTime(), Time::TimeScale()};
    });
    Time::SetTimeScale(0.5);
    runtime.Step(3, 0.25);
    // The system overwrites its values in each frame, so these are from the third: a delta of 0.25
    // * 0.5 = 0.125, game time 3 * 0.125 = 0.375 and real time 3 * 0.25 = 0.75.
    EXPECT_EQ(seen, (std::vector<double>{3, 0.125, 0.25, 0.375, 0.75, 0.5}));
}

TEST(RuntimeTest, ApplicationSwitchesReachTheCurrentRuntime) {
    testing::TestRuntime runtime;
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(runtime->TargetFrameRate(), 30);
    EXPECT_FALSE(runtime->QuitRequested());
    Application::Quit();
    EXPECT_TRUE(runtime->QuitRequested());
}

TEST(RuntimeTest, TickingARuntimeMakesItCurrent) {
    testing::TestRuntime first;
    {
        testing::TestRuntime second;
        EXPECT_EQ(&Runtime::Current(), &*second);
        first.Step();
        EXPECT_EQ(&Runtime::Current(), &*first);
        // Objects go to the current runtime, which is now the first, although the second was
        // created later.
        GameObject::Create("Mine");
        EXPECT_EQ(first->ObjectCount(), 1u);
        EXPECT_EQ(second->ObjectCount(), 0u);
    }
    // Destroying a runtime that is no longer current must leave the current one in place.
    EXPECT_EQ(Runtime::CurrentOrNull(), &*first);
}

TEST(RuntimeTest, WithoutARuntimeFindObjectOfTypeFindsNothing) {
    { testing::TestRuntime runtime; }
    EXPECT_EQ(Runtime::CurrentOrNull(), nullptr);
    EXPECT_EQ(FindObjectOfType<Component>(), nullptr);
}

TEST(RuntimeTest, TheNextFrameIsNeededAtOnceOnlyWhileSomethingRunsByItself) {
    Journal journal;
    testing::TestRuntime runtime;
    runtime.Step();
    constexpr double kNever = std::numeric_limits<double>::infinity();
    EXPECT_EQ(runtime->SecondsUntilNeeded(), kNever);

    Probe* probe = AddProbed(journal, "P");
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0);  // its Start is due
    runtime.Step();
    // The lambda object is gone before its coroutine resumes, so it must capture nothing. This
    // wait counts game time, the next one real time.
    probe->StartRoutine([]() -> Routine { co_await WaitSeconds(2.0f); }());
    probe->StartRoutine([]() -> Routine { co_await WaitRealSeconds(3.0f); }());
    runtime->SetTimeScale(0.5);
    EXPECT_DOUBLE_EQ(runtime->SecondsUntilNeeded(), 3.0);  // the game wait is 4 real seconds away
    runtime->SetTimeScale(2.0);
    // The shortest wait decides: 2 game seconds at double speed are 1 real second, less than the 3
    // of the other wait.
    EXPECT_DOUBLE_EQ(runtime->SecondsUntilNeeded(), 1.0);
    runtime->SetTimeScale(0.0);
    EXPECT_DOUBLE_EQ(runtime->SecondsUntilNeeded(), 3.0);  // frozen game time never comes
    runtime->SetTimeScale(1.0);

    // A condition can only be found true by asking again in each frame, so no sleep is possible
    // while this routine waits.
    RoutineId polling = probe->StartRoutine([]() -> Routine { co_await WaitUntil([] { return false; }); }());
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0);
    probe->StopRoutine(polling);
    EXPECT_DOUBLE_EQ(runtime->SecondsUntilNeeded(), 2.0);

    // Kept awake for the frame that asked, not beyond.
    probe->onUpdate = [&](Probe&) { runtime->KeepAwake(); };
    // A step of zero length runs the update without shortening the waits, so the 2 seconds are
    // still there afterwards.
    runtime.Step(1, 0.0);
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0);
    probe->onUpdate = nullptr;
    runtime.Step(1, 0.0);
    EXPECT_DOUBLE_EQ(runtime->SecondsUntilNeeded(), 2.0);
}

}  // namespace
}  // namespace quodra
