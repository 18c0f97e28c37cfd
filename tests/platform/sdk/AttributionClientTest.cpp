/*
 * Checks what the attribution client writes to its log and to its queue file. The fixture's client
 * has a loopback endpoint, so a tracked event goes through its delivery into a queue that the test
 * can read back. Its log lines are gathered in m_lines through the callback given to Start. One
 * test searches all output for tokens, one takes a queued event apart, and the last counts lines
 * for each log level with clients of its own.
 */
#include "platform/sdk/AttributionClient.h"

#include "platform/core/Log.h"
#include "platform/core/WholeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;

// These mix letters and digits so that a search for them in a log line cannot hit an ordinary
// word.
constexpr const char* kAppToken = "abc123def456";
constexpr const char* kEventToken = "q1w2e3";

// The most talkative client, with a queue: its every line and its queued events are checked.
class AttributionClientTest : public ::testing::Test {
protected:
    // EventDelivery accepts plain http for a loopback address, so this client counts as configured
    // and queues its events instead of only counting them.
    AttributionClientTest()
        : m_client({.delivery = {.endpoint = "http://127.0.0.1:1/attribution",
                                 .token = "deliverysecret",
                                 .queueFile = m_dir.Path() / "attribution.queue",
                                 .debugLines = true}}) {}

    void Start(bool userIdWanted = true) {
        m_client.Start({.appToken = kAppToken,
                        .logLevel = AttributionLogLevel::Verbose,
                        .logCallback = [this](const std::string& line) { m_lines.push_back(line); }},
                       userIdWanted ? [] { return std::string("5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"); }
                                    : std::function<std::string()>());
    }

    // Must stay above m_client: members are built in the order of declaration, and the client's
    // settings take the folder's path. The folder is also removed only after the client is gone.
    TempDir m_dir;
    AttributionClient m_client;
    std::vector<std::string> m_lines;
};

TEST_F(AttributionClientTest, NoTokenEverAppearsInALogLine) {
    LogCapture capture;
    // Called before Start on purpose, as the choice has to hold for events tracked later; the next
    // test finds it in the queued event.
    m_client.DisableThirdPartySharing();
    Start();
    m_client.SetPushToken("pushtoken99");
    AttributionEvent event(kEventToken);
    event.AddCallbackParameter("world", "w1");
    m_client.TrackEvent(event);
    m_client.Start({.appToken = kAppToken});  // the second start is refused, and says so
    std::vector<std::string> all = m_lines;
    for (const LogEntry& entry : capture.Entries()) all.push_back(entry.message);
    // Without this, the search below would pass on an empty list.
    ASSERT_GE(all.size(), 4u);
    for (const std::string& line : all)
        for (const char* secret : {kAppToken, kEventToken, "deliverysecret", "pushtoken99"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(AttributionClientTest, EachTrackedEventIsQueuedOnceWithItsParametersInOrderAndNoPushToken) {
    m_client.DisableThirdPartySharing();
    Start();
    m_client.SetPushToken("pushtoken99");
    AttributionEvent event(kEventToken);
    event.AddCallbackParameter("gameplay", "main");
    event.AddCallbackParameter("world", "w1");
    event.AddPartnerParameter("level", "l1");
    m_client.TrackEvent(event);
    // Asks for up to ten events, so that one queued twice would show in the count.
    std::vector<std::string> queued = m_client.Delivery().Queue()->Peek(10);
    ASSERT_EQ(queued.size(), 1u);
    nlohmann::json sent = nlohmann::json::parse(queued[0]);
    // The parameters are arrays of pairs because their order matters; a JSON object would have its
    // keys sorted by the library.
    EXPECT_EQ(sent["callback_params"], nlohmann::json::parse(R"([["gameplay","main"],["world","w1"]])"));
    EXPECT_EQ(sent["partner_params"], nlohmann::json::parse(R"([["level","l1"]])"));
    EXPECT_EQ(sent["event_token"], kEventToken);
    EXPECT_EQ(sent["third_party_sharing"], false);
    EXPECT_EQ(sent["user_id"], "5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f");
    // Searches the raw text and not a field, so the token would be found under whatever key it was
    // stored.
    EXPECT_EQ(queued[0].find("pushtoken99"), std::string::npos);
    EXPECT_EQ(queued[0].find("deliverysecret"), std::string::npos);  // it travels as a header only
}

TEST_F(AttributionClientTest, TheLogLevelDecidesWhichLinesReachTheCallback) {
    struct Case {
        AttributionLogLevel level;
        bool allowSuppress;
        std::size_t lines;  // of: start (info), event (debug)
    };
    const std::vector<Case> cases = {
        {AttributionLogLevel::Verbose, false, 2}, {AttributionLogLevel::Info, false, 1},
        {AttributionLogLevel::Error, false, 0},   {AttributionLogLevel::Suppress, true, 0},
        {AttributionLogLevel::Suppress, false, 1},  // without permission, suppressing counts as info
    };
    for (const Case& c : cases) {
        // A new client for each case, since a second Start on the same one is refused.
        AttributionClient client({});
        std::vector<std::string> lines;
        client.Start({.appToken = kAppToken,
                      .allowSuppressLogLevel = c.allowSuppress,
                      .logLevel = c.level,
                      .logCallback = [&](const std::string& line) { lines.push_back(line); }});
        client.TrackEvent(AttributionEvent(kEventToken));
        EXPECT_EQ(lines.size(), c.lines) << static_cast<int>(c.level) << " " << c.allowSuppress;
    }
}

}  // namespace
}  // namespace quodra
