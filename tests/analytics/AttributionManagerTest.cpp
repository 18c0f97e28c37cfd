/*
 * Checks the start configuration, level events and push token that AttributionManager passes to
 * its client. The manager is static, so the fixture points it at a client of its own and takes
 * that client away again in TearDown, before the client is destroyed. Events the client takes come
 * back through a listener into m_events, while log lines are caught by LogCapture. Startup has to
 * come before any event that a test expects to see.
 */
#include "analytics/AttributionManager.h"

#include "platform/core/Log.h"
#include "platform/sdk/AttributionClient.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The manager drives a client of its own with the shipped (empty) settings.
class AttributionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_client.SetListener([this](const AttributionEvent& e) { m_events.push_back(e); });
        AttributionManager::UseClientForTests(&m_client);
    }
    void TearDown() override { AttributionManager::UseClientForTests(nullptr); }

    AttributionClient m_client{AttributionClientSettings{}};
    std::vector<AttributionEvent> m_events;
};

TEST_F(AttributionManagerTest, TheConfigurationIsPrivacyRestrictiveWhateverCountryOrUserIsPassed) {
    for (const auto& [country, user] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"US", "5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"}, {"FR", "child"}}) {
        // A new client for each pair, so that each Startup is the first its client sees. It lives
        // for one pass of the loop; the next pass or TearDown points the manager elsewhere before
        // the manager is used again.
        AttributionClient client{AttributionClientSettings{}};
        AttributionManager::UseClientForTests(&client);
        AttributionManager::Startup(country, user);
        // Asserted rather than expected, because the configuration read next is the one the client
        // was started with.
        ASSERT_TRUE(client.IsStarted()) << country;
        const AttributionConfig& config = client.StartedConfig();
        EXPECT_EQ(config.environment, AttributionEnvironment::Production) << country;
        EXPECT_TRUE(config.allowSuppressLogLevel) << country;
        EXPECT_EQ(config.logLevel, AttributionLogLevel::Suppress) << country;
        EXPECT_FALSE(config.sendInBackground) << country;
        EXPECT_TRUE(config.launchDeferredDeeplink) << country;
        EXPECT_FALSE(config.eventBufferingEnabled) << country;
        // A callback is set even though the log level is Suppress; the next test calls it
        // directly.
        EXPECT_TRUE(static_cast<bool>(config.logCallback)) << country;
        EXPECT_FALSE(config.allowIdfaReading) << country;
        EXPECT_FALSE(config.allowIadInfoReading) << country;
        EXPECT_FALSE(config.allowAdServicesInfoReading) << country;
        // Sharing was off already when the client started, not only afterwards.
        EXPECT_TRUE(client.ThirdPartySharingDisabledAtStart()) << country;
    }
}

TEST_F(AttributionManagerTest, TheLogCallbackWritesTheClientsLinesToTheGameLogUnchanged) {
    AttributionManager::Startup("", "");
    // Capturing begins after Startup, so only the line sent through the callback can be in the
    // result.
    LogCapture capture;
    m_client.StartedConfig().logCallback("[Attribution] info: a line");
    EXPECT_EQ(capture.Messages(LogLevel::Info), std::vector<std::string>{"[Attribution] info: a line"});
}

TEST_F(AttributionManagerTest, TheSuppressedClientLogsNothingOfItsOwn) {
    // Here capturing begins before Startup, so the start and the event are both covered.
    LogCapture capture;
    AttributionManager::Startup("", "");
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(AttributionManagerTest, EachCompletedLevelSendsOneEventWithTheSixParametersInOrder) {
    AttributionManager::Startup("", "");
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");  // a replay sends again
    AttributionManager::TrackEvent_Level_Complete("main", "w2", "l7");
    const Parameters first = {{"gameplay", "main"}, {"world", "w1"}, {"level", "l1"}};
    const Parameters third = {{"gameplay", "main"}, {"world", "w2"}, {"level", "l7"}};
    ASSERT_EQ(m_events.size(), 3u);
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        // Events 0 and 1 are the level and its replay and must be equal; event 2 is the other
        // world. The same three pairs are expected as callback and as partner parameters, which
        // makes six.
        const Parameters& expected = i < 2 ? first : third;
        EXPECT_EQ(m_events[i].callbackParameters, expected) << i;
        EXPECT_EQ(m_events[i].partnerParameters, expected) << i;
    }
    // The client's own count must agree with what the listener saw.
    EXPECT_EQ(m_client.Taken(), 3u);
}

TEST_F(AttributionManagerTest, AnEventBeforeTheStartIsNotTaken) {
    // SetUp has given the manager its client but has not started it, so the event goes nowhere.
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");
    EXPECT_TRUE(m_events.empty());
}

TEST_F(AttributionManagerTest, NoEventIsTakenWhileTheAppIsInTheBackground) {
    AttributionManager::Startup("", "");
    m_client.SetInBackground(true);
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");
    m_client.SetInBackground(false);
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l2");
    ASSERT_EQ(m_events.size(), 1u);
    // Index 2 is the level pair. Finding l2 there, in the only event, shows that l1 was dropped
    // and not held back until the app returned.
    EXPECT_EQ(m_events[0].callbackParameters[2].second, "l2");
}

TEST_F(AttributionManagerTest, TheUninstallDeviceTokenStaysOnTheDevice) {
    AttributionManager::Startup("", "");
    AttributionManager::SetupUninstallTracking("device-push-token");
    EXPECT_EQ(m_client.PushToken(), "device-push-token");
    AttributionManager::TrackEvent_Level_Complete("main", "w1", "l1");
    // The event is counted as delivered, yet with the empty settings there is no queue that could
    // carry it or the token off the device.
    EXPECT_EQ(m_client.Delivery().Counted(), 1u);
    EXPECT_EQ(m_client.Delivery().Queue(), nullptr);
}

}  // namespace
}  // namespace quodra
