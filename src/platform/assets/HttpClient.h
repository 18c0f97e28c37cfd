// Plain HTTP(S) GETs (and POSTs of a small body) over libcurl, run on one worker thread (curl's multi interface) so
// the frame never waits on the network. TLS certificates and host names are always
// verified; redirects are followed within http and https a limited number of times; a
// transfer fails when it cannot connect in time, when no byte arrives for too long, when
// its body comes slower than a minimum rate, when it runs past its request's deadline, or
// when its body grows past what the request allows. So a server that trickles bytes can
// hold a transfer only for a bounded time.
//
// Threads: Start, Cancel and SetRequestHook are called from the thread that owns the
// client (the main thread); the request hook runs inside Start, on that thread. The
// handlers of a transfer run on the worker thread.
#pragma once

#include "platform/assets/HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quodra {

struct HttpClientSettings {
    double connectTimeoutSeconds = 10.0;
    double stallTimeoutSeconds = 20.0;  // no byte received for this long fails the transfer
    // Fewer body bytes than minRateBytesPerSecond x minRateSeconds in any minRateSeconds
    // (counted in whole periods from the start) fail the transfer. 0 bytes a second: no minimum.
    double minRateBytesPerSecond = 1024.0;
    double minRateSeconds = 30.0;
    int maxRedirects = 5;
    std::string userAgent = "Quodra";
};

// What the last response of a request (after redirects) said before its body.
struct HttpResponseHead {
    int status = 0;
    std::optional<std::uint64_t> contentLength;  // bytes of this body, when announced
    std::string contentRange;                    // the Content-Range header, or empty
    std::string url;                             // after redirects
};

struct HttpResult {
    bool completed = false;  // the transfer ran to the end of the body, whatever its status
    int status = 0;          // of the last response; 0 when none arrived
    std::uint64_t bodyBytes = 0;
    std::string error;     // why it did not complete; empty when it did
    bool tooLong = false;  // it was stopped for a body longer than the request allows
};

// Called on the worker thread. onResponse comes once, before the first body byte (or at
// the end, for an empty body); returning false, or false from onBody, stops the transfer.
// onFinished comes exactly once for every started transfer, also when it is cancelled.
struct HttpHandlers {
    std::function<bool(const HttpResponseHead&)> onResponse;
    std::function<bool(const char* data, std::size_t size)> onBody;
    std::function<void(const HttpResult&)> onFinished;
};

class HttpClient {
public:
    using RequestHook = std::function<void(HttpRequest&)>;
    using TransferId = std::uint64_t;

    explicit HttpClient(HttpClientSettings settings = {});
    // Cancels what still runs; every onFinished has been called when it returns.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The one hook that sees every request before it is sent; an empty function removes it.
    void SetRequestHook(RequestHook hook);
    // Sends the request (a GET, or a POST when it has a body). The returned id is never 0.
    TransferId Start(HttpRequest request, HttpHandlers handlers);
    // Stops a transfer; its onFinished reports "cancelled" unless it has already finished.
    void Cancel(TransferId id);
    std::size_t ActiveTransfers() const { return m_activeCount.load(); }

    const HttpClientSettings& Settings() const { return m_settings; }

private:
    struct Transfer;

    void Run();
    bool Configure(Transfer& transfer);
    void Finish(Transfer& transfer, HttpResult result);
    void Complete(Transfer& transfer, int curlCode);
    void Abort(Transfer& transfer, std::string reason);
    void Wake();
    static std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnBodyData(char* data, std::size_t size, std::size_t count, void* user);
    static bool DeliverHead(Transfer& transfer);

    HttpClientSettings m_settings;
    RequestHook m_hook;
    void* m_multi = nullptr;  // CURLM*

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    std::vector<TransferId> m_cancels;
    bool m_stopping = false;
    TransferId m_lastId = 0;
    std::atomic<std::size_t> m_activeCount{0};

    std::map<TransferId, std::unique_ptr<Transfer>> m_running;  // worker thread only
    std::thread m_worker;
};

}  // namespace quodra
