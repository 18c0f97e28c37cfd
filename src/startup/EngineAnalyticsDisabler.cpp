/*
 * Adds a start-up hook that reads the engine's reporting settings, changes five of them and writes
 * them back.
 */
#include "startup/EngineAnalyticsDisabler.h"

#include "platform/core/EngineReporting.h"
#include "platform/core/StartupHooks.h"

namespace quodra {

void EngineAnalyticsDisabler::RegisterStartupHook() {
    static bool registered = false;
    if (registered) return;
    // Set before the hook is added, so a later call returns above.
    registered = true;
    StartupHooks::Process().RegisterBeforeFirstSceneLoad("EngineAnalyticsDisabler", &BeforeFirstSceneLoad);
}

void EngineAnalyticsDisabler::BeforeFirstSceneLoad() {
    // Starts from the current settings, so a field not named below keeps its value.
    EngineReportingSettings settings = EngineReporting::Current();
    settings.analyticsEnabled = false;
    settings.deviceStatisticsEnabled = false;
    settings.initializeOnStartup = false;
    settings.limitUserTracking = true;
    settings.performanceReportingEnabled = false;
    EngineReporting::Set(settings);
}

}  // namespace quodra
