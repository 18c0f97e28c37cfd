/*
 * Checks that reporting starts out private, and that turning any one listed switch makes the
 * settings public until MakePrivate is called.
 */
#include "platform/core/EngineReporting.h"

#include "support/ReportingSwitches.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

TEST(EngineReportingTest, TheDefaultsAreThePrivateSideOfEverySwitch) {
    const EngineReportingSettings defaults;
    EXPECT_FALSE(defaults.analyticsEnabled);
    EXPECT_FALSE(defaults.deviceStatisticsEnabled);
    EXPECT_FALSE(defaults.initializeOnStartup);
    // The one switch whose private side is true, so clearing all the flags would not make the
    // settings private.
    EXPECT_TRUE(defaults.limitUserTracking);
    EXPECT_FALSE(defaults.performanceReportingEnabled);
    EXPECT_TRUE(defaults.IsPrivate());
    EXPECT_EQ(EngineReporting::Current(), defaults);  // nothing in this program turns one on
}

TEST(EngineReportingTest, AnyOneSwitchOnItsPublicSideIsNotPrivateAndMakePrivateMendsIt) {
    for (const testing::PublicSwitch& c : testing::kPublicSwitches) {
        EXPECT_FALSE(c.settings.IsPrivate()) << c.name;
        EngineReporting::Set(c.settings);
        EXPECT_EQ(EngineReporting::Current(), c.settings) << c.name;
        // Also leaves the shared settings private for the tests that run afterwards.
        EngineReporting::MakePrivate();
        EXPECT_TRUE(EngineReporting::Current().IsPrivate()) << c.name;
    }
}

}  // namespace
}  // namespace quodra
