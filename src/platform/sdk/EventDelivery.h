// Where the events of one of our SDK clients go. With no endpoint (the shipped build)
// nothing is written or sent: events are only counted, and shown in the log when the
// client's debug lines are on. With an endpoint, events wait in a bounded, crash-safe
// queue in the data folder and an EventSender sends them. An endpoint must be https://,
// or http:// to the loopback host (the test server); any other is refused as none.
#pragma once

#include "platform/sdk/EventQueue.h"
#include "platform/sdk/EventSender.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

struct EventDeliverySettings {
    std::string tag = "[Events]";        // starts every log line
    std::string endpoint{};                // empty: count only
    std::string token{};                   // secret: sent as a header, never logged
    std::filesystem::path queueFile{};     // used only with an endpoint
    std::size_t maxQueueBytes = 1024 * 1024;
    bool debugLines = false;             // log every counted event (its fields, never the token)
    EventSenderSettings sending{};       // its endpoint, token and tag are taken from above
};

class EventDelivery {
public:
    explicit EventDelivery(EventDeliverySettings settings);

    // True when the endpoint is set and acceptable: events are queued for sending.
    bool IsConfigured() const { return m_queue != nullptr; }
    // Counts the event; queues it when configured.
    void Deliver(const nlohmann::json& event);

    // A text never to appear in a log line (a token); Masked replaces each with ***.
    void AddSecret(const std::string& secret);
    std::string Masked(std::string line) const;

    std::size_t Counted() const { return m_counted.load(); }
    // Null when not configured.
    EventQueue* Queue() const { return m_queue.get(); }
    EventSender* Sender() const { return m_sender.get(); }
    // Each frame (main thread): lets the sender start its next batch. nowSeconds: a steady clock.
    void Update(double nowSeconds);
    // Off: queued events stay queued and nothing is sent.
    void SetSubmissionEnabled(bool enabled);
    const EventDeliverySettings& Settings() const { return m_settings; }

    // Whether an endpoint may be used: https://, or http:// to 127.0.0.1, [::1] or localhost.
    static bool IsAcceptableEndpoint(const std::string& endpoint);

private:
    EventDeliverySettings m_settings;
    std::unique_ptr<EventQueue> m_queue;
    std::unique_ptr<EventSender> m_sender;  // after the queue: destroyed before it
    std::vector<std::string> m_secrets;
    std::atomic<std::size_t> m_counted{0};
};

}  // namespace quodra
