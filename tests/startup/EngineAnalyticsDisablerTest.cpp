// A program of its own: the start-up hooks run once per process, and no other test here
// may load a scene before this one does.
#include "startup/EngineAnalyticsDisabler.h"

#include "platform/core/EngineReporting.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/StartupHooks.h"
#include "support/ReportingSwitches.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

TEST(EngineAnalyticsDisablerTest, ItsHookRunsOnceBeforeTheFirstSceneIsBuiltAndLeavesEverySwitchPrivate) {
    ASSERT_FALSE(StartupHooks::Process().HaveRun());
    EngineReporting::Set(testing::kAllSwitchesPublic);
    const std::size_t before = StartupHooks::Process().Count();
    EngineAnalyticsDisabler::RegisterStartupHook();
    EngineAnalyticsDisabler::RegisterStartupHook();
    EXPECT_EQ(StartupHooks::Process().Count(), before + 1);
    EXPECT_EQ(EngineReporting::Current(), testing::kAllSwitchesPublic);  // not before the first scene

    testing::TestRuntime runtime;
    std::vector<EngineReportingSettings> seenByBuilders;
    auto builder = [&] {
        seenByBuilders.push_back(EngineReporting::Current());
        GameObject::Create("Engine")->AddComponent<EngineAnalyticsDisabler>();
    };
    runtime->RegisterScene("First", builder);
    runtime->RegisterScene("Second", builder);
    ASSERT_TRUE(runtime->LoadScene("First"));
    ASSERT_EQ(seenByBuilders.size(), 1u);
    EXPECT_TRUE(seenByBuilders[0].IsPrivate());
    EXPECT_TRUE(EngineReporting::Current().IsPrivate());

    // Once per process: later loads, and the component itself, leave the switches alone.
    EngineReporting::Set(testing::kAllSwitchesPublic);
    runtime.Step();
    ASSERT_TRUE(runtime->LoadScene("Second"));
    runtime.Step();
    testing::TestRuntime another;
    another->RegisterScene("First", builder);
    ASSERT_TRUE(another->LoadScene("First"));
    EXPECT_EQ(EngineReporting::Current(), testing::kAllSwitchesPublic);
    EngineReporting::MakePrivate();
}

TEST(EngineAnalyticsDisablerTest, TheHookTurnsEachSwitchToItsPrivateSide) {
    for (const testing::PublicSwitch& c : testing::kPublicSwitches) {
        EngineReporting::Set(c.settings);
        EngineAnalyticsDisabler::BeforeFirstSceneLoad();
        EXPECT_TRUE(EngineReporting::Current().IsPrivate()) << c.name;
    }
}

}  // namespace
}  // namespace quodra
