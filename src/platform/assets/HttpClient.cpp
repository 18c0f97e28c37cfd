/*
 * Runs HTTP transfers side by side on one worker thread that drives a libcurl multi handle. Start
 * and Cancel only put work into lists under the mutex and wake the worker; Run takes the lists
 * over, configures new transfers, lets curl move data and enforces the time and rate limits. The
 * curl callbacks run on that same thread, inside the loop, and update the counters and times that
 * the limits read. A transfer ends through Complete when curl is done with it or through Abort
 * when the loop stops it, and both lead to Finish, which reports to the handlers once.
 */
#include "platform/assets/HttpClient.h"

#include "platform/assets/ServerText.h"
#include "platform/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace quodra {
namespace {

using SteadyClock = std::chrono::steady_clock;

void InitialiseCurlOnce() {
    // Global initialisation was not thread-safe in every libcurl release, so clients created on
    // several threads must not run it at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreakOrNul(const std::string& text) {
    // The explicit length of 3 keeps the NUL in the search set; as a plain C string the set would
    // end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

long Milliseconds(double seconds) {
    // Gives 1 ms rather than 0, because curl takes 0 as a request for its own default timeout.
    if (!std::isfinite(seconds) || seconds <= 0.0) return 1;
    // The cap of 1e6 seconds gives 1,000,000,000 ms, which still fits where long has 32 bits.
    return static_cast<long>(std::min(seconds, 1e6) * 1000.0);
}

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// A limit in seconds as a duration; none (very long) when it is not a positive number.
std::chrono::duration<double> Limit(double seconds) {
    return std::chrono::duration<double>(std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, 1e6) : 1e6);
}

bool Positive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// All that one request needs until it ends. It is held by pointer and keeps its address when it
// moves from the incoming list to the running map; curl relies on that, as it holds pointers to
// the transfer, its error buffer and its POST body.
struct HttpClient::Transfer {
    TransferId id = 0;
    HttpRequest request;
    HttpHandlers handlers;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string failure;  // our own reason for stopping it, which curl cannot know
    std::uint64_t received = 0;
    bool headDelivered = false;
    bool finished = false;
    bool tooLong = false;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    SteadyClock::time_point started = SteadyClock::now();
    SteadyClock::time_point periodStart = SteadyClock::now();  // of the minimum-rate count
    std::uint64_t receivedAtPeriodStart = 0;

    ~Transfer() {
        // The handle goes first, because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

HttpClient::HttpClient(HttpClientSettings settings) : m_settings(std::move(settings)) {
    InitialiseCurlOnce();
    m_multi = curl_multi_init();
    if (!m_multi) {
        Log::Error("[Http] could not create a libcurl multi handle; every request will fail");
        return;
    }
    m_worker = std::thread([this] { Run(); });
}

// The flag is set before the wakeup, so the worker sees it on its next pass instead of sleeping
// out its poll. Transfers still running end as "cancelled", and their onFinished handlers run on
// the worker before the join returns, so whatever those handlers use must still exist here.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    Wake();
    if (m_worker.joinable()) m_worker.join();
    // Without a worker (no multi handle) nothing was ever started; with one, it has
    // finished every transfer before leaving.
    for (auto& transfer : m_incoming) Finish(*transfer, HttpResult{false, 0, 0, "cancelled"});
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::SetRequestHook(RequestHook hook) { m_hook = std::move(hook); }

HttpClient::TransferId HttpClient::Start(HttpRequest request, HttpHandlers handlers) {
    // Runs on the calling thread and before the request is queued, so the hook can still change
    // it.
    if (m_hook) m_hook(request);
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->handlers = std::move(handlers);
    TransferId id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = ++m_lastId;
        transfer->id = id;
        ++m_activeCount;
        if (m_multi) m_incoming.push_back(std::move(transfer));
    }
    // Still set only when there is no multi handle, as the push above moves it away otherwise. In
    // that case onFinished runs inside this call, before the caller has the id.
    if (transfer) {
        Finish(*transfer, HttpResult{false, 0, 0, "the HTTP client could not start"});
        return id;
    }
    Wake();
    return id;
}

// Only leaves a note for the worker; the transfer ends later, on the worker thread. An id that has
// already finished or was never given out is ignored there.
void HttpClient::Cancel(TransferId id) {
    {
        std::lock_guard lock(m_mutex);
        m_cancels.push_back(id);
    }
    Wake();
}

void HttpClient::Wake() {
    // Curl allows this call from any thread while the worker polls. A wakeup sent just before the
    // poll starts is not lost: that poll returns at once.
    if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

// Turns the request into a curl easy handle. On false, t.failure holds the reason, and Run
// finishes the transfer without handing it to curl.
bool HttpClient::Configure(Transfer& t) {
    const std::string& url = t.request.url;
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        t.failure = "only http:// and https:// addresses are fetched, not '" + url + "'";
        return false;
    }
    for (const auto& [name, value] : t.request.headers) {
        // A line break inside a name or value would end the header early and let the rest pass as
        // another header.
        if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
            HasLineBreakOrNul(value)) {
            t.failure = "header '" + name + "' has a name or value that cannot be sent";
            return false;
        }
        // Curl sends an empty header when it is written "Name;", whereas "Name:" without a value
        // would remove that header from the request.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* extended = curl_slist_append(t.headerList, line.c_str());
        // A failed append leaves the old list intact, so t.headerList keeps it for the destructor
        // to free.
        if (!extended) {
            t.failure = "out of memory for the request headers";
            return false;
        }
        t.headerList = extended;
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        t.failure = "could not create a libcurl handle";
        return false;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Lets Run find the transfer again from the handle that curl reports as finished.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    // Keeps curl from using signals for timeouts, which is not safe in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own limit, or a server could lead the request to another protocol after
    // the check of the first address.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, m_settings.maxRedirects)));
    // The defaults, stated so that no later edit turns them off by accident.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host that was asked for.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_settings.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_USERAGENT, m_settings.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
    if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    std::string range;
    if (t.request.rangeStart > 0) {
        // An open end asks for the rest: a rangeStart of 1000 gives "1000-", everything from the
        // byte at offset 1000 on.
        range = std::to_string(t.request.rangeStart) + "-";
        curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());  // copied by curl
    }
    if (t.request.postBody) {
        // The body lives in the transfer's request until the transfer ends.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.postBody->size()));
        // Curl keeps this pointer without copying the data. The size set before it lets the body
        // contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.postBody->data());
        // A POST is not sent on to another address; a redirect answer reaches the handlers as the
        // response itself.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::OnBodyData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    return true;
}

std::size_t HttpClient::OnHeaderLine(char*, std::size_t size, std::size_t count, void* user) {
    // Headers count as activity, so a server that sends only headers for a while is not taken for
    // stalled.
    static_cast<Transfer*>(user)->lastActivity = SteadyClock::now();
    return size * count;
}

// Tells the receiver about the response once, just before the first body bytes, or from Complete
// when there is no body. By then followed redirects are behind, so the head describes the final
// response. False means that the transfer must stop, with the reason in t.failure.
bool HttpClient::DeliverHead(Transfer& t) {
    t.headDelivered = true;
    HttpResponseHead head;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        head.contentLength = static_cast<std::uint64_t>(length);
    curl_header* range = nullptr;
    // The -1 picks the last request of a chain of redirects.
    if (curl_easy_header(t.easy, "Content-Range", 0, CURLH_HEADER, -1, &range) == CURLHE_OK && range)
        head.contentRange = range->value;
    char* url = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) head.url = url;

    // The receiver is asked before the length is checked, so its refusal of a status takes
    // precedence over "more than expected".
    if (t.handlers.onResponse && !t.handlers.onResponse(head)) {
        t.failure = "stopped by the receiver after HTTP " + std::to_string(head.status);
        return false;
    }
    if (head.contentLength && *head.contentLength > t.request.maxBodyBytes) {
        t.failure = "the response announces " + std::to_string(*head.contentLength) + " bytes, more than the " +
                    std::to_string(t.request.maxBodyBytes) + " bytes expected";
        t.tooLong = true;
        return false;
    }
    return true;
}

std::size_t HttpClient::OnBodyData(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    t.lastActivity = SteadyClock::now();
    if (!t.headDelivered && !DeliverHead(t)) return CURL_WRITEFUNC_ERROR;
    // Compares with the room left instead of adding up, so nothing can overflow. With a limit of
    // 100 and 90 received, 10 more bytes pass and 11 are refused; the min keeps the subtraction
    // from going below zero.
    if (bytes > t.request.maxBodyBytes - std::min(t.received, t.request.maxBodyBytes)) {
        t.failure = "the response is longer than the " + std::to_string(t.request.maxBodyBytes) + " bytes expected";
        t.tooLong = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Counted before the receiver sees the data, so bodyBytes includes a chunk that the receiver
    // refuses.
    t.received += bytes;
    if (t.handlers.onBody && !t.handlers.onBody(data, bytes)) {
        t.failure = "stopped by the receiver";
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

void HttpClient::Finish(Transfer& t, HttpResult result) {
    if (t.finished) return;
    t.finished = true;
    // Goes down before the handler runs, so a handler that looks at the count no longer finds this
    // transfer in it.
    --m_activeCount;
    if (t.handlers.onFinished) t.handlers.onFinished(result);
}

void HttpClient::Complete(Transfer& t, int curlCode) {
    HttpResult result;
    result.bodyBytes = t.received;
    result.tooLong = t.tooLong;
    long status = 0;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    // Without a body OnBodyData was never called, so the head is delivered now. If the receiver
    // refuses it, the success becomes an error and t.failure supplies the text below.
    if (curlCode == CURLE_OK && !t.headDelivered && t.easy && !DeliverHead(t)) curlCode = CURLE_WRITE_ERROR;
    if (curlCode == CURLE_OK) {
        // Means that the exchange ran to its end, not that the server agreed: a 404 whose head and
        // body were accepted is completed too, and the caller must look at status.
        result.completed = true;
    } else if (!t.failure.empty()) {
        // Our own reason comes first, since curl would only say that writing the data failed.
        result.error = t.failure;
    } else if (t.errorText[0] != '\0') {
        // curl's words may quote the server's (a scheme, a header).
        result.error = ServerText::Escape(t.errorText, 240);
    } else {
        result.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    Finish(t, std::move(result));
}

void HttpClient::Abort(Transfer& t, std::string reason) {
    // The handle has to leave the multi handle before the transfer's destructor cleans it up. The
    // transfer must therefore have been added to it already.
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t.easy);
    HttpResult result;
    result.bodyBytes = t.received;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    result.error = std::move(reason);
    Finish(t, std::move(result));
}

void HttpClient::Run() {
    CURLM* multi = static_cast<CURLM*>(m_multi);
    const auto stallLimit = Limit(m_settings.stallTimeoutSeconds);
    const bool checkRate = Positive(m_settings.minRateBytesPerSecond) && Positive(m_settings.minRateSeconds);
    const auto ratePeriod = Limit(m_settings.minRateSeconds);
    // The least a period must bring: 1000 bytes a second over 10 s makes 10,000 bytes.
    const double minPeriodBytes = m_settings.minRateBytesPerSecond * ratePeriod.count();
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> added;
        std::vector<TransferId> cancels;
        bool stopping = false;
        {
            // The lists are only swapped under the lock. Handlers run later without it, so they
            // may call Start or Cancel without blocking themselves.
            std::lock_guard lock(m_mutex);
            added.swap(m_incoming);
            cancels.swap(m_cancels);
            stopping = m_stopping;
        }
        for (auto& transfer : added) {
            Transfer& t = *transfer;
            if (!Configure(t)) {
                HttpResult failed;
                failed.error = t.failure;
                Finish(t, std::move(failed));
                continue;
            }
            // Starts the clocks anew, so the time spent waiting in the queue does not count
            // against the limits.
            t.lastActivity = t.started = t.periodStart = SteadyClock::now();
            if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
                Finish(t, HttpResult{false, 0, 0, "could not queue the request"});
                continue;
            }
            m_running.emplace(t.id, std::move(transfer));
        }
        // Comes after the new transfers are added, so a request started and cancelled between two
        // passes is found here.
        for (TransferId id : cancels) {
            if (auto it = m_running.find(id); it != m_running.end()) {
                Abort(*it->second, "cancelled");
                m_running.erase(it);
            }
        }
        if (stopping) {
            // New transfers have joined m_running above, so those that arrived together with the
            // stop are reported as well.
            for (auto& [id, transfer] : m_running) Abort(*transfer, "cancelled");
            m_running.clear();
            return;
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            const TransferId id = t->id;
            curl_multi_remove_handle(multi, message->easy_handle);
            Complete(*t, message->data.result);
            m_running.erase(id);
        }

        const auto now = SteadyClock::now();
        for (auto it = m_running.begin(); it != m_running.end();) {
            Transfer& t = *it->second;
            std::string reason;
            // The first limit exceeded gives the reason. A stall is measured from the last header
            // or body data, the deadline from the start of the transfer however well data flows.
            if (now - t.lastActivity > stallLimit) {
                reason = "timed out: no data for " + FormatSeconds(m_settings.stallTimeoutSeconds) + " s";
            } else if (Positive(t.request.deadlineSeconds) && now - t.started > Limit(t.request.deadlineSeconds)) {
                reason = "timed out: not complete after " + FormatSeconds(t.request.deadlineSeconds) + " s";
            } else if (checkRate && now - t.periodStart >= ratePeriod) {
                // Counted over consecutive whole periods from the start of the transfer.
                if (static_cast<double>(t.received - t.receivedAtPeriodStart) < minPeriodBytes)
                    reason = "too slow: less than " + FormatSeconds(m_settings.minRateBytesPerSecond) +
                             " bytes a second over " + FormatSeconds(m_settings.minRateSeconds) + " s";
                // A new period begins whether or not the old one passed, so a fast start cannot
                // make up for a slow stretch later. The first period includes the time spent
                // connecting.
                t.periodStart = now;
                t.receivedAtPeriodStart = t.received;
            }
            if (!reason.empty()) {
                Abort(t, std::move(reason));
                it = m_running.erase(it);
            } else {
                ++it;
            }
        }
        // Short waits while something runs, so that stalls are seen in time; a wakeup
        // (new request, cancel, stop) ends the wait at once.
        curl_multi_poll(multi, nullptr, 0, m_running.empty() ? 1000 : 50, nullptr);
    }
}

}  // namespace quodra
