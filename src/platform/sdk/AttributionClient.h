// Our install-attribution client: started once with a configuration, it takes in-app
// events (an event token with callback and partner parameters) and hands them to its
// EventDelivery (counted only in the shipped build, which has no endpoint). Its own log
// lines pass the configuration's log level and go to the log callback, with every token
// masked. Main thread only.
#pragma once

#include "platform/sdk/EventDelivery.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quodra {

enum class AttributionEnvironment { Sandbox, Production };
// From the most talkative; Suppress writes nothing at all.
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
    std::string appToken{};  // 12 lower-case letters and digits, from the attribution service
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    bool allowSuppressLogLevel = false;  // without it, Suppress counts as Info
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
    bool launchDeferredDeeplink = true;
    bool eventBufferingEnabled = false;
    std::function<void(const std::string& line)> logCallback{};  // empty: lines go to the game's log
    bool allowIdfaReading = true;
    bool allowIadInfoReading = true;
    bool allowAdServicesInfoReading = true;
};

struct AttributionEvent {
    std::string eventToken{};  // 6 lower-case letters and digits, from the attribution service
    std::vector<std::pair<std::string, std::string>> callbackParameters{};  // in the order added
    std::vector<std::pair<std::string, std::string>> partnerParameters{};

    explicit AttributionEvent(std::string token) : eventToken(std::move(token)) {}
    void AddCallbackParameter(std::string key, std::string value);
    void AddPartnerParameter(std::string key, std::string value);
};

struct AttributionClientSettings {
    EventDeliverySettings delivery{};  // its token is unused: the app token travels in the config
};

class AttributionClient {
public:
    using Listener = std::function<void(const AttributionEvent&)>;

    explicit AttributionClient(AttributionClientSettings settings);
    // The game's one client, from this build's settings and the data folder.
    static AttributionClient& Shared();

    // Turns sharing with other parties off; applies to the start that follows (and after).
    void DisableThirdPartySharing();
    // Starts with the configuration; a second start is ignored (and logged).
    void Start(AttributionConfig config, const std::function<std::string()>& userId = {});
    // Takes one event when started and the app is not in the background (unless the
    // configuration sends in the background).
    void TrackEvent(const AttributionEvent& event);
    // The push device token (for uninstall detection). Kept on the device only: no device
    // identifier but the player's random id ever leaves it.
    void SetPushToken(const std::string& token);
    const std::string& PushToken() const { return m_pushToken; }
    // Each frame (main thread), with a steady clock in seconds: sends what is queued.
    void Update(double nowSeconds) { m_delivery.Update(nowSeconds); }
    // The app went to the background or came back (the app's own pause counts as well).
    void SetInBackground(bool inBackground) { m_inBackground = inBackground; }

    bool IsStarted() const { return m_started; }
    bool IsConfigured() const { return m_delivery.IsConfigured(); }
    // The configuration it was started with, and whether sharing was off at that moment.
    const AttributionConfig& StartedConfig() const { return m_config; }
    bool ThirdPartySharingDisabledAtStart() const { return m_sharingDisabledAtStart; }
    bool IsThirdPartySharingDisabled() const { return m_sharingDisabled; }
    std::size_t Taken() const { return m_taken; }
    void SetListener(Listener listener) { m_listener = std::move(listener); }
    EventDelivery& Delivery() { return m_delivery; }

private:
    void Emit(AttributionLogLevel level, const std::string& line) const;

    EventDelivery m_delivery;
    AttributionConfig m_config;
    bool m_started = false;
    bool m_sharingDisabled = false;
    bool m_sharingDisabledAtStart = false;
    bool m_inBackground = false;
    std::string m_userId;
    std::string m_pushToken;
    std::size_t m_taken = 0;
    Listener m_listener;
};

}  // namespace quodra
