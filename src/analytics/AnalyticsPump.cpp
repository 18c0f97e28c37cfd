/*
 * Passes the real-time clock to the two shared clients in turn, reading it anew for each, on an
 * object kept across scene loads.
 */
#include "analytics/AnalyticsPump.h"

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/sdk/AttributionClient.h"
#include "platform/sdk/ProgressionAnalyticsClient.h"

namespace quodra {

void AnalyticsPump::Awake() { DontDestroyOnLoad(&GetGameObject()); }

void AnalyticsPump::Update() {
    ProgressionAnalyticsClient::Shared().Update(Time::RealTime());
    AttributionClient::Shared().Update(Time::RealTime());
}

}  // namespace quodra
