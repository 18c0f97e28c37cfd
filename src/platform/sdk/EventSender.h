// Sends the events of an EventQueue in batches, one POST at a time, through the HTTP
// client: only while submission is on and the app is in the foreground. A batch leaves the
// queue once the server answered 2xx; a refusal (4xx other than 408 and 429) drops it with
// a warning, anything else is retried later, waiting twice as long after each failure. The
// token goes in the Authorization header and in no log line. Update runs on the main thread;
// the answers arrive on the HTTP worker thread.
#pragma once

#include "platform/assets/HttpClient.h"
#include "platform/sdk/EventQueue.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace quodra {

struct EventSenderSettings {
    std::string endpoint{};              // https://, or http:// to loopback (checked by EventDelivery)
    std::string token{};                 // secret; empty: no Authorization header
    std::string tag = "[Events]";        // starts every log line
    std::size_t batchEvents = 50;        // events a POST carries at most
    double firstRetrySeconds = 10.0;     // after the first failure; doubled after each further one
    double longestRetrySeconds = 600.0;  // the wait never grows past this
    HttpClientSettings http{};
};

class EventSender {
public:
    // The queue must outlive the sender; the sender's destructor ends what is being sent.
    EventSender(EventQueue& queue, EventSenderSettings settings);
    ~EventSender();
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;

    // Starts the next batch when nothing is being sent, the wait after a failure is over
    // (nowSeconds: any steady clock, in seconds), submission is on and the app is not paused.
    void Update(double nowSeconds);
    void SetSubmissionEnabled(bool enabled) { m_submission = enabled; }

    bool IsSending() const { return m_sending.load(); }
    std::size_t BatchesSent() const { return m_sent.load(); }
    std::size_t Failures() const { return m_failures.load(); }
    // When the next batch may start after a failure (0 when it need not wait).
    double RetryAt() const;

private:
    struct Answer;
    void OnFinished(std::uint64_t end, std::size_t count, const HttpResult& result);

    EventQueue& m_queue;
    EventSenderSettings m_settings;
    bool m_submission = true;
    std::atomic<bool> m_sending{false};
    std::atomic<std::size_t> m_sent{0};
    std::atomic<std::size_t> m_failures{0};
    mutable std::mutex m_mutex;
    double m_now = 0.0;           // of the last Update
    double m_retryAt = 0.0;
    double m_retryWait = 0.0;     // the wait after the last failure; 0 after a success
    bool m_answered = false;      // an answer came in since the last Update
    bool m_answerFailed = false;
    std::unique_ptr<HttpClient> m_http;  // last: destroyed first, so no answer outlives the fields
};

}  // namespace quodra
