/*
 * Turns the front of the queue into a JSON array and posts it, keeping at most one request open.
 * Update, called regularly, first digests the last answer into a retry time and then may start the
 * next batch. OnFinished, on the worker thread, removes settled events from the queue and leaves
 * two flags for the next Update. The mutex guards those flags and the retry times, while m_sending
 * tells whether a request is open.
 */
#include "platform/sdk/EventSender.h"

#include "platform/app/AppEvents.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace quodra {

// The client is built from m_settings.http, as the parameter has been moved from by then.
EventSender::EventSender(EventQueue& queue, EventSenderSettings settings)
    : m_queue(queue), m_settings(std::move(settings)), m_http(std::make_unique<HttpClient>(m_settings.http)) {}

EventSender::~EventSender() { m_http.reset(); }

double EventSender::RetryAt() const {
    std::lock_guard lock(m_mutex);
    return m_retryAt;
}

void EventSender::Update(double nowSeconds) {
    {
        std::lock_guard lock(m_mutex);
        m_now = nowSeconds;
        // The wait after a failure counts from the first Update that sees it.
        if (m_answered) {
            m_answered = false;
            if (m_answerFailed) {
                // With the defaults the waits are 10, 20, 40, 80, 160 and 320 seconds, then 600,
                // as 640 is capped.
                m_retryWait = m_retryWait == 0.0 ? m_settings.firstRetrySeconds
                                                 : std::min(m_retryWait * 2.0, m_settings.longestRetrySeconds);
                m_retryAt = nowSeconds + m_retryWait;
            } else {
                m_retryWait = 0.0;
                m_retryAt = 0.0;
            }
        }
        // Checked under the same lock as m_answered: OnFinished sets m_answered before clearing
        // m_sending, so an idle sender seen here has no answer still undigested.
        if (m_sending.load() || nowSeconds < m_retryAt) return;
    }
    if (!m_submission || AppEvents::IsPaused()) return;
    // The events stay in the queue while they are sent, so a failure needs no putting back.
    EventQueue::Batch batch = m_queue.PeekBatch(m_settings.batchEvents);
    if (batch.events.empty()) return;
    std::string body = "[";
    // Events are joined as they are, so each must already be a JSON value.
    for (std::size_t i = 0; i < batch.events.size(); ++i) body += (i ? "," : "") + batch.events[i];
    body += "]";
    HttpRequest request;
    request.url = m_settings.endpoint;
    request.maxBodyBytes = 64 * 1024;  // of the answer, which says no more than ok
    request.deadlineSeconds = 60.0;
    request.postBody = std::move(body);
    request.SetHeader("Content-Type", "application/json");
    if (!m_settings.token.empty()) request.SetHeader("Authorization", "Bearer " + m_settings.token);
    // One past the last number sent: a batch of 3 starting at 5 ends at 8.
    std::uint64_t end = batch.first + batch.events.size();
    std::size_t count = batch.events.size();
    // Set before Start, since the answer may arrive on the other thread at once and its false must
    // not be overwritten.
    m_sending = true;
    m_http->Start(std::move(request), {.onResponse = [](const HttpResponseHead&) { return true; },
                                       .onBody = [](const char*, std::size_t) { return true; },
                                       .onFinished = [this, end, count](const HttpResult& result) {
                                           OnFinished(end, count, result);
                                       }});
}

void EventSender::OnFinished(std::uint64_t end, std::size_t count, const HttpResult& result) {
    const bool delivered = result.completed && result.status >= 200 && result.status < 300;
    // 408 (timeout) and 429 (too many requests) are temporary, so they are retried like a 5xx
    // status or a broken connection.
    const bool refused = result.completed && result.status >= 400 && result.status < 500 && result.status != 408 &&
                         result.status != 429;
    if (delivered || refused) m_queue.PopBefore(end);
    if (delivered) {
        ++m_sent;
    } else {
        ++m_failures;
        // Neither the address nor the token is written: either may hold a secret.
        if (refused)
            Log::Warning(m_settings.tag + " The server refused " + std::to_string(count) +
                         " event(s) with status " + std::to_string(result.status) + "; they are dropped");
        else
            Log::Warning(m_settings.tag + " Sending " + std::to_string(count) + " event(s) failed (" +
                         (result.completed ? "status " + std::to_string(result.status) : result.error) +
                         "); they are sent again later");
    }
    {
        std::lock_guard lock(m_mutex);
        m_answered = true;
        // A refusal counts in m_failures but causes no wait, because its events are gone and the
        // next batch may fare better.
        m_answerFailed = !delivered && !refused;
    }
    // Last, so that Update cannot start a batch before the queue and the flags reflect this
    // answer.
    m_sending = false;
}

}  // namespace quodra
