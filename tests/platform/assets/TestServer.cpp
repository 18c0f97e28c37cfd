/*
 * Answers real HTTP requests inside the test process, on httplib's threads, while the test sets
 * bodies and faults and reads the counts. A GET takes its path's fault, records the request and
 * picks up the body, then either answers at once or hands httplib a provider that sends the body
 * piece by piece and counts each piece. One mutex guards the bodies, faults and counts, and one
 * condition variable announces changes to them. A provider may block on that condition, so the
 * destructor has to wake it before joining the listening thread.
 */
#include "TestServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace quodra::testing {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kTrickleBytes = 64;
constexpr double kTrickleSeconds = 0.1;

// Gives the first offset asked for: "bytes=100-" gives 100, because stoull stops at the dash.
// Without the header the value is empty and the result is 0.
std::uint64_t RangeStart(const httplib::Request& request) {
    const std::string range = request.get_header_value("Range");
    if (!range.starts_with("bytes=")) return 0;
    return std::stoull(range.substr(6));
}

}  // namespace

TestServer::TestServer() : m_server(std::make_unique<httplib::Server>()) {
    // A connection the client keeps open holds a server thread until this passes, and
    // stopping the server waits for it.
    m_server->set_keep_alive_timeout(1);
    m_server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Taken before the block below, because TakeFault locks the same mutex, which is not
        // recursive.
        Fault fault = TakeFault(request.path);
        {
            std::lock_guard lock(m_mutex);
            PathStats& stats = m_stats[request.path];
            ++stats.requests;
            stats.authorizations.push_back(request.get_header_value("Authorization"));
            stats.posted.push_back(request.body);
        }
        response.status = fault == Fault::NotFound ? 404 : fault == Fault::ServerError ? 500 : 200;
        response.set_content(response.status == 200 ? "ok" : "no", "text/plain");
    });
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::string path = request.path;
        const bool moved = path.starts_with("/moved/");
        // Only six of the seven characters of "/moved/" go, so the slash stays: "/moved/a.bin"
        // becomes "/a.bin". The request is then counted under the original path.
        if (moved) path = path.substr(6);
        // The request that follows a redirect takes no fault; otherwise a lasting Redirect would
        // send it round again.
        Fault fault = moved ? Fault::None : TakeFault(path);
        const bool ranged = request.has_header("Range");
        // Faults that answer a range mean nothing without one, so the request is served normally.
        // It has still used up one of the fault's remaining requests.
        if (!ranged && (fault == Fault::RangeFromZero || fault == Fault::RangeElsewhere ||
                        fault == Fault::RangeNotSatisfiable || fault == Fault::HostileRange))
            fault = Fault::None;
        const std::string round = request.get_header_value(kRoundHeader);
        std::shared_ptr<const std::string> body;
        {
            std::lock_guard lock(m_mutex);
            PathStats& stats = m_stats[path];
            ++stats.requests;
            if (request.has_header("Range")) {
                stats.rangeStarts.push_back(RangeStart(request));
                stats.rounds[round].rangeStarts.push_back(RangeStart(request));
            }
            stats.authorizations.push_back(request.get_header_value("Authorization"));
            // Sharing ownership lets Serve replace the body while an earlier response is still
            // sending the old one.
            if (auto it = m_bodies.find(path); it != m_bodies.end()) body = it->second;
        }
        if (!body || fault == Fault::NotFound) {
            response.status = 404;
            response.set_content("not here", "text/plain");
            return;
        }
        switch (fault) {
            case Fault::ServerError:
                response.status = 500;
                response.set_content("broken", "text/plain");
                return;
            case Fault::Redirect:
                response.set_redirect("/moved" + path);
                return;
            case Fault::RedirectToFile:
                response.set_redirect("file:///etc/passwd");
                return;
            case Fault::RedirectLoop:
                response.set_redirect(path);
                return;
            case Fault::WrongBytes: {
                // Changed in a copy, since the stored body is shared with other requests. Flipping
                // one bit of the middle byte keeps the size.
                auto changed = std::make_shared<std::string>(*body);
                (*changed)[changed->size() / 2] ^= 0x01;
                body = changed;
                break;
            }
            case Fault::ShortBody:
                body = std::make_shared<const std::string>(body->substr(0, body->size() / 2));
                break;
            case Fault::IgnoreRange:
                // httplib has already parsed the header and cuts the response by request.ranges
                // after the handler returns, so the parsed list has to change, not the header.
                const_cast<httplib::Request&>(request).ranges.clear();
                break;
            case Fault::RangeFromZero:
                // The -1 leaves the end open, so the range covers the whole body.
                const_cast<httplib::Request&>(request).ranges = {{0, -1}};
                break;
            case Fault::RangeElsewhere:
                // A request for bytes from 1000 on is answered from 500 on.
                const_cast<httplib::Request&>(request).ranges = {{static_cast<ssize_t>(RangeStart(request) / 2), -1}};
                break;
            case Fault::HostileRange: {
                std::string range = "bytes \x1b[2J\x1b[31merror: forged \xe2\x80\xae";
                while (range.size() < 10000) range += "\x1b[0m\xff";
                response.status = 206;
                response.set_header("Content-Range", range);
                response.set_content(*body, "application/octet-stream");
                return;
            }
            case Fault::RangeNotSatisfiable:
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(body->size()));
                return;
            case Fault::Chunked:
                response.set_chunked_content_provider(
                    "application/octet-stream", [this, body, path, round](std::size_t offset, httplib::DataSink& sink) {
                        if (offset >= body->size()) {
                            sink.done();
                            return true;
                        }
                        const std::size_t size = std::min(kChunkBytes, body->size() - offset);
                        CountBytes(path, round, size);
                        return sink.write(body->data() + offset, size);
                    });
                return;
            default:
                break;
        }
        // Range requests reach the provider as offsets into the whole body.
        const std::size_t dropAt = body->size() / 2;
        {
            std::lock_guard lock(m_mutex);
            // Balanced by BodyEnded, which httplib calls when it releases the provider, whether or
            // not the transfer succeeded. A return added between here and set_content_provider
            // would leave the count too high and WaitUntilIdle waiting.
            ++m_bodiesSending;
        }
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body, path, round, fault, dropAt](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::size_t size = std::min(kChunkBytes, length);
                if (fault == Fault::DropMidway) {
                    // Returning false makes httplib give up the connection. For a body of 100000
                    // bytes, the first piece is cut from 65536 to 50000 bytes and the next call,
                    // at offset 50000, ends it.
                    if (offset >= dropAt) return false;
                    size = std::min(size, dropAt - offset);
                }
                // From offset 0 up to 1024 bytes go out first, and the following call waits here.
                // A range that starts later stalls before its first byte.
                if (fault == Fault::Stall && offset > 0) {
                    WaitUntilReleased();
                    return false;
                }
                if (fault == Fault::Stall) size = std::min<std::size_t>(size, 1024);
                if (fault == Fault::Trickle) {
                    // The first piece of a whole body goes out without a pause.
                    if (offset > 0 && !Pause(kTrickleSeconds)) return false;
                    size = std::min(size, kTrickleBytes);
                }
                CountBytes(path, round, size);
                return sink.write(body->data() + offset, size);
            },
            [this](bool) { BodyEnded(); });
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("the test server could not bind a port on 127.0.0.1");
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        // Lets the constructor's wait end if listening fails, when is_running() would never turn
        // true.
        m_listenEnded = true;
    });
    // stop() is lost on a server that has not begun to listen yet, and the listening
    // thread would then never end.
    while (!m_server->is_running() && !m_listenEnded) std::this_thread::yield();
}

TestServer::~TestServer() {
    {
        std::lock_guard lock(m_mutex);
        // Set before stop() and announced at once, so that providers in Pause or WaitUntilReleased
        // return; the server cannot wind down while they hold its threads. Setting it under the
        // lock keeps a wait that is just starting from missing it.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server->stop();
    m_thread.join();
}

std::string TestServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void TestServer::Serve(const std::string& path, std::string body) {
    std::lock_guard lock(m_mutex);
    m_bodies[path] = std::make_shared<const std::string>(std::move(body));
}

void TestServer::SetFault(const std::string& path, Fault fault, int times) {
    std::lock_guard lock(m_mutex);
    // Replaces an earlier fault on the path along with what was left of its count.
    m_faults[path] = {fault, times};
}

void TestServer::ClearFaults() {
    {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        // Each stall remembers the number it began with, so the change releases those under way
        // and leaves later ones alone. A plain flag would have to be reset at the right moment.
        ++m_stallGeneration;
    }
    m_changed.notify_all();
}

// The bounds of these waits only stop a hung run; a busy machine stays far inside them.
bool TestServer::WaitUntilIdle() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_bodiesSending == 0; });
}

bool TestServer::WaitUntilSent(const std::string& path, std::uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    // A path not yet asked for starts at zero here, so the wait may begin before its first
    // request.
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_stats[path].bodyBytes >= bytes; });
}

void TestServer::BodyEnded() {
    {
        std::lock_guard lock(m_mutex);
        --m_bodiesSending;
    }
    m_changed.notify_all();
}

TestServer::Fault TestServer::TakeFault(const std::string& path) {
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(path);
    if (it == m_faults.end() || it->second.remaining == 0) return Fault::None;
    // A negative count is left as it is and so never runs out. A positive one falls to 0, where
    // the entry stays but gives no fault.
    if (it->second.remaining > 0) --it->second.remaining;
    return it->second.fault;
}

void TestServer::CountBytes(const std::string& path, const std::string& round, std::uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_stats[path].bodyBytes += bytes;
        m_stats[path].rounds[round].bodyBytes += bytes;
    }
    m_changed.notify_all();
}

void TestServer::WaitUntilReleased() {
    std::unique_lock lock(m_mutex);
    const int generation = m_stallGeneration;
    // Bounded, so that a client that never gives up cannot hang the suite.
    m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_stopping || m_stallGeneration != generation; });
}

bool TestServer::Pause(double seconds) {
    std::unique_lock lock(m_mutex);
    // wait_for gives the predicate's value, so the result is true when the full time passed
    // without a stop. Notifications about other changes only recheck the predicate and do not
    // shorten the pause.
    return !m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stopping; });
}

// Hands out a copy, so the caller can read it without the lock while requests go on.
TestServer::PathStats TestServer::Stats(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_stats.find(path);
    return it == m_stats.end() ? PathStats{} : it->second;
}

std::uint64_t TestServer::TotalBodyBytes() const {
    std::lock_guard lock(m_mutex);
    std::uint64_t total = 0;
    for (const auto& [path, stats] : m_stats) total += stats.bodyBytes;
    return total;
}

int TestServer::TotalRequests() const {
    std::lock_guard lock(m_mutex);
    int total = 0;
    for (const auto& [path, stats] : m_stats) total += stats.requests;
    return total;
}

// Grouped by path in the map's order, so the sequence is not the order of arrival across paths.
std::vector<std::string> TestServer::AllAuthorizations() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> all;
    for (const auto& [path, stats] : m_stats)
        all.insert(all.end(), stats.authorizations.begin(), stats.authorizations.end());
    return all;
}

}  // namespace quodra::testing
