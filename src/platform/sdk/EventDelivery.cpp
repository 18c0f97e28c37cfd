/*
 * Counts events and, when the endpoint is acceptable, passes them to a queue that an EventSender
 * reads. The constructor decides this once: otherwise m_queue and m_sender stay null, which the
 * other methods test before use.
 */
#include "platform/sdk/EventDelivery.h"

#include "platform/core/Log.h"

namespace quodra {

EventDelivery::EventDelivery(EventDeliverySettings settings) : m_settings(std::move(settings)) {
    AddSecret(m_settings.token);
    if (m_settings.endpoint.empty()) return;
    if (!IsAcceptableEndpoint(m_settings.endpoint)) {
        // The address may carry a key in its query: it is not repeated here.
        Log::Warning(m_settings.tag +
                     " The configured endpoint is neither https nor loopback; events are only counted");
        return;
    }
    m_queue = std::make_unique<EventQueue>(
        EventQueueSettings{.file = m_settings.queueFile, .maxBytes = m_settings.maxQueueBytes});
    // The shared endpoint, token and tag overwrite whatever the sending settings held.
    EventSenderSettings sending = m_settings.sending;
    sending.endpoint = m_settings.endpoint;
    sending.token = m_settings.token;
    sending.tag = m_settings.tag;
    m_sender = std::make_unique<EventSender>(*m_queue, std::move(sending));
}

void EventDelivery::Update(double nowSeconds) {
    if (m_sender) m_sender->Update(nowSeconds);
}

void EventDelivery::SetSubmissionEnabled(bool enabled) {
    if (m_sender) m_sender->SetSubmissionEnabled(enabled);
}

void EventDelivery::Deliver(const nlohmann::json& event) {
    m_counted.fetch_add(1);
    if (m_settings.debugLines) Log::Info(Masked(m_settings.tag + " debug: event " + event.dump()));
    if (m_queue) m_queue->Push(event.dump());
}

void EventDelivery::AddSecret(const std::string& secret) {
    // An empty secret would match at every position in Masked.
    if (secret.empty()) return;
    for (const std::string& known : m_secrets)
        if (known == secret) return;
    m_secrets.push_back(secret);
}

// The search resumes after the three asterisks, so a secret containing * cannot match its own
// replacement. With the secret "ab", "xaby" becomes "x***y" and the search goes on at 4.
std::string EventDelivery::Masked(std::string line) const {
    for (const std::string& secret : m_secrets)
        for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 3))
            line.replace(at, secret.size(), "***");
    return line;
}

bool EventDelivery::IsAcceptableEndpoint(const std::string& endpoint) {
    if (endpoint.starts_with("https://")) return endpoint.size() > 8;
    for (const char* loopback : {"http://127.0.0.1", "http://[::1]", "http://localhost"}) {
        std::string prefix = loopback;
        if (endpoint.starts_with(prefix)) {
            // The host must end there: http://127.0.0.1.example.com is not loopback.
            char next = endpoint.size() > prefix.size() ? endpoint[prefix.size()] : '\0';
            if (next == '\0' || next == ':' || next == '/') return true;
        }
    }
    return false;
}

}  // namespace quodra
