/*
 * Checks hooks that run once, before the first scene is built. They queue up until the pass begins
 * and then go in the order of registration; one that comes after the pass runs on the spot with a
 * warning. Two tests use a set of hooks of their own, while the last shares the one of the
 * process, whose state carries over from test to test.
 */
#include "platform/core/StartupHooks.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using Lines = std::vector<std::string>;

TEST(StartupHooksTest, HooksRunOnceInRegistrationOrderAndOneAddedMeanwhileJoinsThePass) {
    StartupHooks hooks;
    Lines journal;
    hooks.RegisterBeforeFirstSceneLoad("a", [&] { journal.push_back("a"); });
    // The new hook goes to the end of the queue, so it runs after "c", not right after the hook
    // that added it, and it counts as in time: no warning is logged.
    hooks.RegisterBeforeFirstSceneLoad("b", [&] {
        journal.push_back("b");
        hooks.RegisterBeforeFirstSceneLoad("b2", [&] { journal.push_back("b2"); });
    });
    hooks.RegisterBeforeFirstSceneLoad("c", [&] { journal.push_back("c"); });
    EXPECT_FALSE(hooks.HaveRun());
    EXPECT_TRUE(journal.empty());

    LogCapture log;
    hooks.RunBeforeFirstSceneLoad();
    hooks.RunBeforeFirstSceneLoad();
    EXPECT_EQ(journal, (Lines{"a", "b", "c", "b2"}));
    EXPECT_TRUE(hooks.HaveRun());
    EXPECT_TRUE(log.Entries().empty());
}

TEST(StartupHooksTest, AHookRegisteredTooLateRunsAtOnceWithAWarning) {
    StartupHooks hooks;
    hooks.RunBeforeFirstSceneLoad();
    LogCapture log;
    int runs = 0;
    hooks.RegisterBeforeFirstSceneLoad("Late", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    hooks.RunBeforeFirstSceneLoad();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (Lines{"Start-up hook 'Late' was registered after the first scene load began; it runs now"}));
}

TEST(StartupHooksTest, TheRuntimeRunsTheProcessHooksBeforeBuildingItsFirstScene) {
    // Another test of this program may have loaded a scene already: the hook then runs
    // when registered. Either way it runs once and before this builder.
    Lines journal;
    LogCapture log;
    // The hook writes to a local journal, so it has to run before this test returns; the load of
    // "First" sees to that.
    StartupHooks::Process().RegisterBeforeFirstSceneLoad("Journal", [&] { journal.push_back("hook"); });
    testing::TestRuntime runtime;
    runtime->RegisterScene("First", [&] { journal.push_back("First"); });
    runtime->RegisterScene("Second", [&] { journal.push_back("Second"); });
    EXPECT_FALSE(runtime->LoadScene("Unknown"));
    ASSERT_TRUE(runtime->LoadScene("First"));
    EXPECT_TRUE(StartupHooks::Process().HaveRun());
    // A second load doesn't bring the hooks back, so "hook" appears once.
    runtime->LoadSceneAsync("Second");
    runtime.Step();
    EXPECT_EQ(journal, (Lines{"hook", "First", "Second"}));
}

}  // namespace
}  // namespace quodra
