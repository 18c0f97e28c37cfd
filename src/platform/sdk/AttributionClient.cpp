/*
 * Turns in-app events into JSON and hands them to m_delivery, dropping those that come before
 * Start or, unless the configuration allows it, in the background. Start stores the configuration
 * that TrackEvent and Emit read afterwards. Log lines pass through Emit, which masks the secrets
 * registered so far, so a token must be registered before a line that names it.
 */
#include "platform/sdk/AttributionClient.h"

#include "platform/app/AppEvents.h"
#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/sdk/SdkBuildSettings.h"

namespace quodra {
namespace {

// The switch has no default, so a compiler can warn about a level added without a name; "?"
// answers a value outside the enum.
const char* LevelName(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose: return "verbose";
        case AttributionLogLevel::Debug: return "debug";
        case AttributionLogLevel::Info: return "info";
        case AttributionLogLevel::Warn: return "warn";
        case AttributionLogLevel::Error: return "error";
        case AttributionLogLevel::Assert: return "assert";
        case AttributionLogLevel::Suppress: return "suppress";
    }
    return "?";
}

}  // namespace

// Appends without looking for the key, so a key added twice is sent twice.
void AttributionEvent::AddCallbackParameter(std::string key, std::string value) {
    callbackParameters.emplace_back(std::move(key), std::move(value));
}

void AttributionEvent::AddPartnerParameter(std::string key, std::string value) {
    partnerParameters.emplace_back(std::move(key), std::move(value));
}

AttributionClient::AttributionClient(AttributionClientSettings settings) : m_delivery(std::move(settings.delivery)) {}

AttributionClient& AttributionClient::Shared() {
    // Built on the first call. Without an endpoint the queue path stays empty and the data folder
    // is not asked for.
    static AttributionClient client(AttributionClientSettings{
        .delivery = {.tag = "[Attribution]",
                     .endpoint = QUODRA_ATTRIBUTION_ENDPOINT,
                     .queueFile = std::string(QUODRA_ATTRIBUTION_ENDPOINT).empty()
                                      ? std::filesystem::path()
                                      : AppPaths::DataDir() / "events" / "attribution.queue",
                     .debugLines = QUODRA_SDK_DEBUG_LINES != 0}});
    return client;
}

// TrackEvent reads this flag for each event, so a call after Start changes the events that follow,
// while the value noted at the start stays as it was.
void AttributionClient::DisableThirdPartySharing() {
    m_sharingDisabled = true;
    Emit(AttributionLogLevel::Debug, "sharing with other parties is off");
}

void AttributionClient::SetPushToken(const std::string& token) {
    m_pushToken = token;
    m_delivery.AddSecret(token);
    Emit(AttributionLogLevel::Debug, "push token kept on the device, not sent");
}

void AttributionClient::Start(AttributionConfig config, const std::function<std::string()>& userId) {
    if (m_started) {
        Emit(AttributionLogLevel::Warn, "already started; the new configuration is ignored");
        return;
    }
    m_config = std::move(config);
    // Comes before the line below that prints the app token, which would otherwise show it in
    // clear.
    m_delivery.AddSecret(m_config.appToken);
    m_started = true;
    m_sharingDisabledAtStart = m_sharingDisabled;
    // Asked once, and only when events can be sent; an empty id leaves user_id out of the events.
    if (m_delivery.IsConfigured() && userId) m_userId = userId();
    Emit(AttributionLogLevel::Info,
         std::string("started (") +
             (m_config.environment == AttributionEnvironment::Production ? "production" : "sandbox") +
             ", app token " + m_config.appToken + ")");
}

void AttributionClient::TrackEvent(const AttributionEvent& event) {
    if (!m_started) {
        Emit(AttributionLogLevel::Warn, "an event before the start is dropped");
        return;
    }
    // Returns before the count and the listener, so a dropped event shows up in neither.
    if ((m_inBackground || AppEvents::IsPaused()) && !m_config.sendInBackground) {
        Emit(AttributionLogLevel::Debug, "an event in the background is dropped");
        return;
    }
    m_delivery.AddSecret(event.eventToken);
    ++m_taken;
    // Runs inside this call, before the event is queued, so a slow listener holds up the caller.
    if (m_listener) m_listener(event);
    nlohmann::json json = {{"app_token", m_config.appToken},
                           {"event_token", event.eventToken},
                           {"environment", m_config.environment == AttributionEnvironment::Production ? "production"
                                                                                                       : "sandbox"},
                           {"third_party_sharing", !m_sharingDisabled}};
    // Starting from array() makes an empty list [] rather than null. Each pair becomes a
    // two-element array, which keeps order and repeated keys.
    nlohmann::json callback = nlohmann::json::array();
    for (const auto& [key, value] : event.callbackParameters) callback.push_back({key, value});
    nlohmann::json partner = nlohmann::json::array();
    for (const auto& [key, value] : event.partnerParameters) partner.push_back({key, value});
    json["callback_params"] = callback;
    json["partner_params"] = partner;
    if (!m_userId.empty()) json["user_id"] = m_userId;
    Emit(AttributionLogLevel::Debug, "event " + event.eventToken + " tracked");
    m_delivery.Deliver(json);
}

void AttributionClient::Emit(AttributionLogLevel level, const std::string& line) const {
    AttributionLogLevel threshold = m_config.logLevel;
    if (threshold == AttributionLogLevel::Suppress && !m_config.allowSuppressLogLevel)
        threshold = AttributionLogLevel::Info;
    // Relies on the order of the enum: a threshold of Warn drops Verbose, Debug and Info. Before
    // Start the default Info applies, so Debug lines are not written.
    if (threshold == AttributionLogLevel::Suppress || level < threshold) return;
    std::string text = m_delivery.Masked("[Attribution] " + std::string(LevelName(level)) + ": " + line);
    if (m_config.logCallback)
        m_config.logCallback(text);
    else
        Log::Info(text);
}

}  // namespace quodra
