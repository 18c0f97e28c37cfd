// The engine's reporting switches turned to their public side, one at a time and all at
// once: what the tests of whatever must keep them private start from.
#pragma once

#include "platform/core/EngineReporting.h"

#include <array>

namespace quodra::testing {

struct PublicSwitch {
    const char* name;
    EngineReportingSettings settings;
};

inline constexpr EngineReportingSettings kAllSwitchesPublic{.analyticsEnabled = true,
                                                           .deviceStatisticsEnabled = true,
                                                           .initializeOnStartup = true,
                                                           .limitUserTracking = false,
                                                           .performanceReportingEnabled = true};

inline constexpr std::array<PublicSwitch, 6> kPublicSwitches{{
    {"analytics", {.analyticsEnabled = true}},
    {"device statistics", {.deviceStatisticsEnabled = true}},
    {"initialise on start-up", {.initializeOnStartup = true}},
    {"user tracking", {.limitUserTracking = false}},
    {"performance reporting", {.performanceReportingEnabled = true}},
    {"all five", kAllSwitchesPublic},
}};

}  // namespace quodra::testing
