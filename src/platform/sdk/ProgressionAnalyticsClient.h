// Our game-analytics client: design events (a name, maybe a number), progression events
// (a status, one to three progression names, maybe a score) and resource events (a
// virtual currency flowing in or out). Events are taken only after Initialize and while
// submission is on; what is taken goes to its EventDelivery (counted only in the shipped
// build, which has no endpoint). Main thread only.
#pragma once

#include "platform/sdk/EventDelivery.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };  // currency earned, currency spent

// One event as the client takes it.
struct ProgressionAnalyticsEvent {
    enum class Kind { Design, Progression, Resource };
    Kind kind = Kind::Design;
    std::string eventId{};                         // design: the event's name
    std::optional<float> value{};                  // design: its number, when given
    ProgressionStatus status = ProgressionStatus::Start;
    std::vector<std::string> progression{};        // progression: 1 to 3 names, first to third
    std::optional<std::int32_t> score{};           // progression: when given
    ResourceFlow flow = ResourceFlow::Source;    // resource fields
    std::string currency{};
    std::int32_t amount = 0;
    std::string itemType{};
    std::string itemId{};

    bool operator==(const ProgressionAnalyticsEvent&) const = default;
};

struct ProgressionAnalyticsSettings {
    EventDeliverySettings delivery{};  // its token is the game's secret key
};

class ProgressionAnalyticsClient {
public:
    using Listener = std::function<void(const ProgressionAnalyticsEvent&)>;

    explicit ProgressionAnalyticsClient(ProgressionAnalyticsSettings settings);

    // The game's one client, from this build's settings (see SdkBuildSettings.h) and the
    // data folder. Created on first use; lives until the process ends.
    static ProgressionAnalyticsClient& Shared();

    // Starts taking events. userId is the only identifier sent with them (the player's
    // random id); it is asked for only when the client is configured to send.
    void Initialize(const std::function<std::string()>& userId);
    bool IsInitialized() const { return m_initialized; }
    // Whether events are configured to leave the device at all.
    bool IsConfigured() const { return m_delivery.IsConfigured(); }

    // Submission on: events are taken; off: they are dropped. On at first.
    // Off also holds back what is already queued.
    void SetEnabledEventSubmission(bool enabled) {
        m_submission = enabled;
        m_delivery.SetSubmissionEnabled(enabled);
    }
    // Each frame (main thread), with a steady clock in seconds: sends what is queued.
    void Update(double nowSeconds) { m_delivery.Update(nowSeconds); }
    bool IsEventSubmissionEnabled() const { return m_submission; }

    void AddDesignEvent(const std::string& eventId, std::optional<float> value = std::nullopt);
    // progression holds 1 to 3 names; an empty list, more than 3 or an empty name is refused.
    void AddProgressionEvent(ProgressionStatus status, const std::vector<std::string>& progression,
                             std::optional<std::int32_t> score = std::nullopt);
    void AddResourceEvent(ResourceFlow flow, const std::string& currency, std::int32_t amount,
                          const std::string& itemType, const std::string& itemId);

    // Events taken (after the initialisation and submission checks).
    std::size_t Taken() const { return m_taken; }
    // Sees every event taken, before it is delivered; an empty function removes it.
    void SetListener(Listener listener) { m_listener = std::move(listener); }
    EventDelivery& Delivery() { return m_delivery; }

private:
    void Take(const ProgressionAnalyticsEvent& event);

    EventDelivery m_delivery;
    bool m_initialized = false;
    bool m_submission = true;
    std::string m_userId;
    std::size_t m_taken = 0;
    Listener m_listener;
};

}  // namespace quodra
