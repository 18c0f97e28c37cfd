// An HTTP server on 127.0.0.1 for the download tests (cpp-httplib, in this process). It
// serves bodies from memory at exact paths, honours Range requests, counts what each path
// was asked for and sent, and injects a fault on a path for a number of requests.
// POSTs to any path are answered 200 (or with the path's NotFound or ServerError fault) and
// their bodies kept. Requests may carry a round tag (the kRoundHeader header): what a round sent is counted
// apart, so a request cancelled by the client but served late is never charged to the
// round after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace quodra::testing {

class TestServer {
public:
    enum class Fault {
        None,
        DropMidway,      // the connection closes after half of the body
        NotFound,        // 404
        ServerError,     // 500
        Stall,           // a little of the body, then nothing until the server stops
        WrongBytes,      // one byte changed: the right size, the wrong hash
        ShortBody,       // a complete response with only the first half of the file
        IgnoreRange,     // the whole file with 200, whatever Range asked for
        Redirect,        // 302 to the same body at "/moved" + path
        RedirectToFile,  // 302 to a file:// address
        RedirectLoop,    // 302 to the path itself
        Chunked,         // the body without a length, in chunks
        Trickle,         // 64 bytes of the body every 0.1 s (640 bytes a second), never stalling
        // Answers to a Range request (others are served as usual):
        RangeFromZero,        // 206 with the whole body, from byte 0
        RangeElsewhere,       // 206 from half the offset asked for
        RangeNotSatisfiable,  // 416
        HostileRange,         // 206 with a long Content-Range of terminal escapes and direction marks
    };

    struct PathStats {
        int requests = 0;
        std::uint64_t bodyBytes = 0;              // sent
        std::vector<std::uint64_t> rangeStarts;   // of requests with a Range header
        std::vector<std::string> authorizations;  // the Authorization header of each request ("" if none)
        std::vector<std::string> posted;          // the body of each POST, in arrival order
        struct Round {
            std::uint64_t bodyBytes = 0;
            std::vector<std::uint64_t> rangeStarts;
        };
        std::map<std::string, Round> rounds;  // by round tag ("" for untagged requests)
    };

    static constexpr const char* kRoundHeader = "X-Test-Round";

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string Url() const;  // http://127.0.0.1:PORT
    void Serve(const std::string& path, std::string body);
    // times < 0: every request from now on; otherwise that many requests.
    void SetFault(const std::string& path, Fault fault, int times = -1);
    // Also ends the stalls under way.
    void ClearFaults();

    // Each waits (at most 10 s, then false): until no body is being sent, or until `bytes`
    // of the path's body have been sent.
    bool WaitUntilIdle();
    bool WaitUntilSent(const std::string& path, std::uint64_t bytes);

    PathStats Stats(const std::string& path) const;
    std::uint64_t TotalBodyBytes() const;
    int TotalRequests() const;
    std::vector<std::string> AllAuthorizations() const;

private:
    struct FaultState {
        Fault fault = Fault::None;
        int remaining = 0;
    };

    Fault TakeFault(const std::string& path);
    void CountBytes(const std::string& path, const std::string& round, std::uint64_t bytes);
    void BodyEnded();
    void WaitUntilReleased();
    // Sleeps for a while; false when the server stops meanwhile.
    bool Pause(double seconds);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    int m_stallGeneration = 0;
    int m_bodiesSending = 0;
    std::map<std::string, std::shared_ptr<const std::string>> m_bodies;
    std::map<std::string, FaultState> m_faults;
    std::map<std::string, PathStats> m_stats;
};

}  // namespace quodra::testing
