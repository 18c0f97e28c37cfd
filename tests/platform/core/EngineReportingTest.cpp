#include "platform/core/EngineReporting.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

TEST(EngineReportingTest, TheDefaultsAreThePrivateSideOfEverySwitch) {
    const EngineReportingSettings defaults;
    EXPECT_FALSE(defaults.analyticsEnabled);
    EXPECT_FALSE(defaults.deviceStatisticsEnabled);
    EXPECT_FALSE(defaults.initializeOnStartup);
    EXPECT_TRUE(defaults.limitUserTracking);
    EXPECT_FALSE(defaults.performanceReportingEnabled);
    EXPECT_TRUE(defaults.IsPrivate());
    EXPECT_EQ(EngineReporting::Current(), defaults);  // nothing in this program turns one on
}

TEST(EngineReportingTest, AnyOneSwitchOnItsPublicSideIsNotPrivateAndMakePrivateMendsIt) {
    struct Case {
        const char* name;
        EngineReportingSettings settings;
    };
    const Case cases[] = {
        {"analytics", {.analyticsEnabled = true}},
        {"device statistics", {.deviceStatisticsEnabled = true}},
        {"initialise on start-up", {.initializeOnStartup = true}},
        {"user tracking", {.limitUserTracking = false}},
        {"performance reporting", {.performanceReportingEnabled = true}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.settings.IsPrivate()) << c.name;
        EngineReporting::Set(c.settings);
        EXPECT_EQ(EngineReporting::Current(), c.settings) << c.name;
        EngineReporting::MakePrivate();
        EXPECT_TRUE(EngineReporting::Current().IsPrivate()) << c.name;
    }
}

}  // namespace
}  // namespace quodra
