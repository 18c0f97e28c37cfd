/*
 * Runs the HTTP client against a local server that can be told to misbehave, and checks what the
 * client reports. Each test starts transfers whose handlers store the head, body and result in a
 * Transfer under its mutex. The test thread blocks in Wait until the finish is reported and only
 * then looks at the body and head. A Transfer has to live until its finish has been reported,
 * because the handlers point back to it.
 */
#include "RemoteFixture.h"
#include "TestServer.h"
#include "platform/assets/HttpClient.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace quodra {
namespace {

using testing::RemoteFixture;
using testing::TempDir;
using testing::TestServer;
using Fault = TestServer::Fault;

// Gathers what the worker thread reports about one transfer.
class Transfer {
public:
    // The handlers capture this, so the Transfer must neither move nor go away while a client may
    // still call them. Body pieces are appended in the order they arrive, which lets the tests
    // compare the whole body or a prefix of it.
    HttpHandlers Handlers() {
        HttpHandlers handlers;
        handlers.onResponse = [this](const HttpResponseHead& head) {
            std::lock_guard lock(m_mutex);
            m_head = head;
            return true;
        };
        handlers.onBody = [this](const char* data, std::size_t size) {
            std::lock_guard lock(m_mutex);
            m_body.append(data, size);
            return true;
        };
        handlers.onFinished = [this](const HttpResult& result) {
            // Notified under the lock: the waiter may destroy this object once it wakes.
            std::lock_guard lock(m_mutex);
            // The result is stored and the count raised under one lock, so a waiter that sees the
            // count also sees the full result. It is a count and not a flag so that a second
            // finish would show in FinishedCount.
            m_result = result;
            ++m_finished;
            m_wake.notify_all();
        };
        return handlers;
    }

    // The wait is a safety net against a client that never finishes, not a speed check.
    HttpResult Wait() {
        // The predicate makes this return at once when the transfer finished before the wait
        // began, and it ignores spurious wake-ups. After 20 seconds without a finish, the test is
        // marked failed and the result is returned as it stands, so the caller still goes on.
        std::unique_lock lock(m_mutex);
        const bool finished = m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished > 0; });
        EXPECT_TRUE(finished) << "the transfer never finished";
        return m_result;
    }

    // Returns a copy made under the lock, so the caller's text stays put even if the worker thread
    // appends more.
    std::string Body() {
        std::lock_guard lock(m_mutex);
        return m_body;
    }
    HttpResponseHead Head() {
        std::lock_guard lock(m_mutex);
        return m_head;
    }
    int FinishedCount() {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    HttpResponseHead m_head;
    std::string m_body;
    HttpResult m_result;
    int m_finished = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        m_server.Serve("/file.bin", m_bytes);
        // Generous, so that a busy machine never stalls a healthy transfer; the stall
        // test shortens it.
        m_settings.stallTimeoutSeconds = 5.0;
    }

    HttpRequest Request(const std::string& path) const {
        HttpRequest request;
        request.url = m_server.Url() + path;
        return request;
    }

    // The length of 200000 is what the tests below count on: the range that ends at 199999, the
    // 50000 bytes left from offset 150000, and the limit of 199999 bytes.
    const std::string m_bytes = RemoteFixture::MadeUpBytes(200000, 7);
    TestServer m_server;
    HttpClientSettings m_settings;
};

// The hook sees each request before it is sent. That its change really goes out is read from the
// headers the server recorded, one for each of the two transfers.
TEST_F(HttpClientTest, TheHookSeesEveryRequestAndWhatItAddsIsSent) {
    HttpClient client(m_settings);
    std::vector<std::string> seen;
    client.SetRequestHook([&](HttpRequest& request) {
        seen.push_back(request.url);
        request.SetHeader("Authorization", "Basic OnRva2Vu");
    });
    Transfer first;
    Transfer second;
    // Starting at offset 150000 of 200000 bytes leaves 150000 to 199999, which is 50000 bytes. The
    // server answers 206 with that range, while the plain request gets 200 and the whole body.
    HttpRequest ranged = Request("/file.bin");
    ranged.rangeStart = 150000;
    client.Start(Request("/file.bin"), first.Handlers());
    client.Start(ranged, second.Handlers());
    // Both transfers must have finished before the list of seen addresses and the server's records
    // are compared.
    EXPECT_TRUE(first.Wait().completed);
    const HttpResult result = second.Wait();
    EXPECT_TRUE(result.completed);

    EXPECT_EQ(seen, (std::vector<std::string>{m_server.Url() + "/file.bin", m_server.Url() + "/file.bin"}));
    EXPECT_EQ(m_server.Stats("/file.bin").authorizations,
              (std::vector<std::string>{"Basic OnRva2Vu", "Basic OnRva2Vu"}));
    EXPECT_EQ(first.Body(), m_bytes);
    EXPECT_EQ(first.Head().status, 200);
    EXPECT_EQ(second.Head().status, 206);
    EXPECT_EQ(second.Head().contentRange, "bytes 150000-199999/200000");
    EXPECT_EQ(second.Body(), m_bytes.substr(150000));
    EXPECT_EQ(result.bodyBytes, 50000u);
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyWithinHttpAndOnlySoOften) {
    struct Case {
        Fault fault;
        bool completes;
        std::string mentions;
    };
    // One redirect is followed to its end, one leads out of HTTP to a file address, and one never
    // ends. The last two must fail with an error that says why.
    const Case cases[] = {
        {Fault::Redirect, true, ""},
        {Fault::RedirectToFile, false, "file"},
        {Fault::RedirectLoop, false, "redirects"},
    };
    HttpClient client(m_settings);
    for (const Case& c : cases) {
        m_server.SetFault("/file.bin", c.fault);
        Transfer transfer;
        client.Start(Request("/file.bin"), transfer.Handlers());
        const HttpResult result = transfer.Wait();
        EXPECT_EQ(result.completed, c.completes) << result.error;
        // Searching for an empty text always succeeds at position 0, so for the completed case
        // this line asks nothing of the error.
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
        if (c.completes) {
            EXPECT_EQ(transfer.Body(), m_bytes);
            // The head carries the address that finally answered, not the one that was asked for.
            EXPECT_EQ(transfer.Head().url, m_server.Url() + "/moved/file.bin");
        } else {
            EXPECT_EQ(transfer.Body(), "") << "no body of a refused redirect is handed on";
        }
    }
    // Redirect: the path and its new place; to a file: one; the loop: the first request and each redirect.
    EXPECT_EQ(m_server.Stats("/file.bin").requests, 2 + 1 + (1 + m_settings.maxRedirects));
}

TEST_F(HttpClientTest, RefusesBodiesLongerThanTheRequestAllows) {
    HttpClient client(m_settings);
    // A plain answer can announce its length in the head, so it can be refused early. A chunked
    // one carries no total length, so the limit has to be enforced while the bytes arrive.
    for (const Fault fault : {Fault::None, Fault::Chunked}) {
        m_server.SetFault("/file.bin", fault);
        Transfer transfer;
        HttpRequest request = Request("/file.bin");
        // One byte less than the file, 199999, is the smallest overrun there can be, and it is the
        // number the error has to quote.
        request.maxBodyBytes = m_bytes.size() - 1;
        client.Start(request, transfer.Handlers());
        const HttpResult result = transfer.Wait();
        EXPECT_FALSE(result.completed);
        EXPECT_NE(result.error.find("than the 199999 bytes expected"), std::string::npos) << result.error;
        // An upper bound and not an exact size, because the refusal may come before any of the
        // body or partway through it.
        EXPECT_LE(transfer.Body().size(), request.maxBodyBytes);
    }
}

// Each row is tuned so that one limit trips first. In the stall row the rate period is 30 s, so
// the 0.3 s stall limit comes before it. At 640 bytes a second the trickle is under a minimum of
// 1024 but above 100, so the third row gets past the rate check and ends at its deadline of 1 s.
// The fourth shows that the deadline works with a minimum of 0. The whole file would take over 300
// s at that pace, so no row can complete by chance.
TEST_F(HttpClientTest, ASlowServerCannotHoldATransferForEver) {
    struct Case {
        const char* what;
        Fault fault;
        double stallSeconds;
        double minRate;       // bytes a second over...
        double rateSeconds;   // ...this period
        double deadline;      // of the request; 0: none
        std::string error;
    };
    // The trickle sends 640 bytes a second and never pauses long enough to stall.
    const Case cases[] = {
        {"a stall", Fault::Stall, 0.3, 1024.0, 30.0, 0.0, "timed out: no data for 0.3 s"},
        {"a trickle under the minimum rate", Fault::Trickle, 5.0, 1024.0, 1.0, 0.0,
         "too slow: less than 1024 bytes a second over 1 s"},
        {"a trickle past the deadline", Fault::Trickle, 5.0, 100.0, 1.0, 1.0, "timed out: not complete after 1 s"},
        {"a trickle past the deadline, no minimum rate", Fault::Trickle, 5.0, 0.0, 1.0, 1.0,
         "timed out: not complete after 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.SetFault("/file.bin", c.fault);
        // The settings are filled in before the client is built from them, and each case builds
        // its own client.
        m_settings.stallTimeoutSeconds = c.stallSeconds;
        m_settings.minRateBytesPerSecond = c.minRate;
        m_settings.minRateSeconds = c.rateSeconds;
        Transfer transfer;  // outlives the client, which reports to it until it goes
        HttpClient client(m_settings);
        HttpRequest request = Request("/file.bin");
        request.deadlineSeconds = c.deadline;
        client.Start(request, transfer.Handlers());
        const HttpResult result = transfer.Wait();
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(result.error, c.error);
        const std::string body = transfer.Body();
        // Some bytes must have come before the limit struck. Otherwise the prefix check below
        // would pass on an empty body without showing anything.
        EXPECT_FALSE(body.empty());
        EXPECT_EQ(body, m_bytes.substr(0, body.size())) << "what came is handed on as it came";
        EXPECT_LT(body.size(), m_bytes.size());
    }
}

// Four ways to end without completing: cancelled by the caller, refused for a header, refused for
// a scheme, and cut off when the client is destroyed. All of them report through the same finish
// handler, so a caller needs no second path for refused requests.
TEST_F(HttpClientTest, EveryTransferFinishesExactlyOnceEvenWhenCancelledOrRefused) {
    m_server.SetFault("/file.bin", Fault::Stall);
    // Held by pointer so that the test can destroy the client while a transfer is running. The
    // stalling server keeps the two proper requests from completing before they are cancelled.
    auto client = std::make_unique<HttpClient>(m_settings);
    Transfer cancelled;
    Transfer badHeader;
    Transfer badScheme;
    Transfer leftRunning;
    client->Cancel(client->Start(Request("/file.bin"), cancelled.Handlers()));
    HttpRequest split = Request("/file.bin");
    // A carriage return and line feed end a header line in HTTP, so this value would smuggle a
    // second header into the request. The error has to name the offending header.
    split.SetHeader("X-Note", "a\r\nX-Injected: 1");
    client->Start(split, badHeader.Handlers());
    HttpRequest file;
    file.url = "file:///etc/hostname";
    client->Start(file, badScheme.Handlers());
    client->Start(Request("/file.bin"), leftRunning.Handlers());

    EXPECT_EQ(cancelled.Wait().error, "cancelled");
    EXPECT_NE(badHeader.Wait().error.find("'X-Note'"), std::string::npos);
    EXPECT_NE(badScheme.Wait().error.find("only http:// and https://"), std::string::npos);
    client.reset();  // with leftRunning still stalled
    EXPECT_EQ(leftRunning.Wait().error, "cancelled");
    // Counted after the client is gone, so a finish reported a second time during its destruction
    // would be caught too.
    for (Transfer* t : {&cancelled, &badHeader, &badScheme, &leftRunning}) EXPECT_EQ(t->FinishedCount(), 1);
}

// The certificate is self-signed, so no authority the client knows vouches for it. The server
// itself works, which leaves the certificate as the reason for the failure.
TEST_F(HttpClientTest, RefusesAServerWhoseCertificateCannotBeVerified) {
    TempDir temp;
    const std::string key = (temp.Path() / "key.pem").string();
    const std::string cert = (temp.Path() / "cert.pem").string();
    // -nodes leaves the key without a passphrase and -subj answers the questions openssl would
    // ask, so the command runs without a terminal.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                                " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate (tools/install-deps)";
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/file.bin", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(m_bytes, "application/octet-stream");
    });
    // Binding happens on this thread, so the port is known before the address is formed; only the
    // serving loop moves to the other thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    HttpClient client(m_settings);
    Transfer transfer;
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/file.bin";
    client.Start(request, transfer.Handlers());
    const HttpResult result = transfer.Wait();
    // The server is stopped and its thread joined before the checks. A std::thread that is still
    // joinable when destroyed ends the whole program.
    server.stop();
    thread.join();
    EXPECT_FALSE(result.completed);
    EXPECT_NE(result.error.find("certificate"), std::string::npos) << result.error;
    EXPECT_EQ(transfer.Body(), "");
}

}  // namespace
}  // namespace quodra
