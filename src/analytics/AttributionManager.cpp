/*
 * Drives one attribution client, which Client() picks afresh in each method. Startup builds the
 * configuration, turns off third-party sharing and then starts the client; SetupUninstallTracking
 * and TrackEvent_Level_Complete pass their data straight on to it and keep nothing here.
 */
#include "analytics/AttributionManager.h"

#include "platform/core/Log.h"
#include "platform/sdk/AttributionClient.h"
#include "platform/sdk/SdkBuildSettings.h"
#include "storage/Player.h"

namespace quodra {
namespace {

// Not owned; null selects the shared client.
AttributionClient* g_testClient = nullptr;

}  // namespace

AttributionClient& AttributionManager::Client() {
    return g_testClient ? *g_testClient : AttributionClient::Shared();
}

void AttributionManager::UseClientForTests(AttributionClient* client) { g_testClient = client; }

void AttributionManager::Startup(const std::string&, const std::string&) {
    AttributionConfig config{
        .appToken = QUODRA_ATTRIBUTION_APP_TOKEN,
        .environment = AttributionEnvironment::Production,
        .allowSuppressLogLevel = true,
    };
    config.logLevel = AttributionLogLevel::Suppress;
    config.sendInBackground = false;
    config.launchDeferredDeeplink = true;
    config.eventBufferingEnabled = false;
    config.logCallback = [](const std::string& line) { Log::Info(line); };
    config.allowIdfaReading = false;
    config.allowIadInfoReading = false;
    config.allowAdServicesInfoReading = false;
    AttributionClient& client = Client();
    // Before the start, so that not even the first contact is shared.
    client.DisableThirdPartySharing();
    // The player's id goes in as a function, so Startup itself does not read it; that is left to
    // the client.
    client.Start(std::move(config), [] { return Player::UserID(); });
}

void AttributionManager::SetupUninstallTracking(const std::string& deviceToken) {
    Client().SetPushToken(deviceToken);
}

void AttributionManager::TrackEvent_Level_Complete(const std::string& gameplay, const std::string& world,
                                                   const std::string& level) {
    // Callback and partner parameters are added by separate calls, so each value goes in twice:
    // one completed level gives one event with three of each kind, six entries in all.
    AttributionEvent event(QUODRA_ATTRIBUTION_LEVEL_COMPLETE_TOKEN);
    event.AddCallbackParameter(kGameplayParameter, gameplay);
    event.AddCallbackParameter(kWorldParameter, world);
    event.AddCallbackParameter(kLevelParameter, level);
    event.AddPartnerParameter(kGameplayParameter, gameplay);
    event.AddPartnerParameter(kWorldParameter, world);
    event.AddPartnerParameter(kLevelParameter, level);
    Client().TrackEvent(event);
}

}  // namespace quodra
