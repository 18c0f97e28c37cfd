/*
 * Checks where a delivered event ends up, which depends on the endpoint. With an acceptable one
 * the event is written to the queue file; with none, or a refused one, it is only counted and the
 * disk stays untouched. Other tests look at the log, where secrets must be masked and a refused
 * address must not be quoted. The last test takes the shared clients through the same path with
 * the build's own settings.
 */
#include "platform/sdk/EventDelivery.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/sdk/AttributionClient.h"
#include "platform/sdk/ProgressionAnalyticsClient.h"
#include "platform/sdk/SdkBuildSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;

TEST(EventDeliveryTest, OnlyHttpsOrLoopbackHttpEndpointsAreUsed) {
    struct Case {
        const char* endpoint;
        bool used;
    };
    // The host must match as a whole: 127.0.0.1.example.org and localhostile.org both begin like a
    // loopback name, and a check of the prefix alone would let them in. The ftp case shows that a
    // loopback host does not make up for a wrong scheme.
    const std::vector<Case> cases = {
        {"https://events.example.org/v1", true},  {"http://127.0.0.1:8080/e", true},
        {"http://[::1]:9/e", true},               {"http://localhost/e", true},
        {"http://127.0.0.1", true},               {"http://events.example.org", false},
        {"http://127.0.0.1.example.org/", false}, {"http://localhostile.org", false},
        {"ftp://127.0.0.1", false},               {"https://", false},
        {"file:///tmp/e", false},
    };
    for (const Case& c : cases) EXPECT_EQ(EventDelivery::IsAcceptableEndpoint(c.endpoint), c.used) << c.endpoint;
}

TEST(EventDeliveryTest, WithoutAnEndpointEventsAreOnlyCountedAndNothingIsWritten) {
    TempDir dir;
    // A token and a queue file are set, yet the endpoint alone decides whether the delivery is
    // configured.
    EventDelivery delivery({.endpoint = "", .token = "s3cr3tkey", .queueFile = dir.Path() / "q"});
    LogCapture capture;
    delivery.Deliver({{"event_id", "tap"}});
    delivery.Deliver({{"event_id", "tap"}});
    // Two equal events count as two; they are not merged.
    EXPECT_EQ(delivery.Counted(), 2u);
    EXPECT_FALSE(delivery.IsConfigured());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_TRUE(capture.Entries().empty());  // debug lines are off
}

TEST(EventDeliveryTest, AnEndpointThatIsRefusedIsTreatedAsNoneAndIsNotLogged) {
    TempDir dir;
    // Captures before the delivery is built, so a line logged by the constructor is caught as
    // well.
    LogCapture capture;
    EventDelivery delivery({.endpoint = "http://events.example.org/?key=s3cr3tkey", .queueFile = dir.Path() / "q"});
    delivery.Deliver({{"event_id", "tap"}});
    EXPECT_FALSE(delivery.IsConfigured());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // An ASSERT, because the next line reads entry 0.
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message.find("s3cr3tkey"), std::string::npos);
}

TEST(EventDeliveryTest, DebugLinesShowTheEventButMaskEverySecret) {
    // The delivery's own token is masked without being registered; other secrets have to be added
    // with AddSecret. There is no endpoint here, so a debug line is written even for an event that
    // is only counted.
    EventDelivery delivery({.tag = "[T]", .token = "s3cr3tkey", .debugLines = true});
    delivery.AddSecret("apptoken1234");
    LogCapture capture;
    delivery.Deliver({{"app_token", "apptoken1234"}, {"note", "key s3cr3tkey twice s3cr3tkey"}});
    EXPECT_EQ(capture.Messages(LogLevel::Info),
              std::vector<std::string>{R"([T] debug: event {"app_token":"***","note":"key *** twice ***"})"});
}

TEST(EventDeliveryTest, WithAnEndpointEventsWaitInTheQueueFile) {
    TempDir dir;
    // The events folder does not exist yet, so the queue has to create it.
    EventDelivery delivery({.endpoint = "http://127.0.0.1:1/e", .queueFile = dir.Path() / "events" / "q"});
    delivery.Deliver({{"event_id", "tap"}});
    ASSERT_TRUE(delivery.IsConfigured());
    // A second queue on the same file sees only what is on disk, which shows that Deliver had
    // already written the event when it returned.
    EXPECT_EQ(EventQueue({.file = dir.Path() / "events" / "q"}).Peek(5), std::vector<std::string>{
                                                                             R"({"event_id":"tap"})"});
}

// The shipped build: every address and token of the SDK layers is empty, so the game's
// shared clients write nothing (not even the player's id into the preferences) and send nothing.
TEST(EventDeliveryTest, TheShippedSettingsAreEmptyAndTheSharedClientsWriteNothing) {
    EXPECT_STREQ(QUODRA_ANALYTICS_ENDPOINT, "");
    EXPECT_STREQ(QUODRA_ANALYTICS_GAME_KEY, "");
    EXPECT_STREQ(QUODRA_ATTRIBUTION_ENDPOINT, "");
    EXPECT_STREQ(QUODRA_ATTRIBUTION_APP_TOKEN, "");
    EXPECT_STREQ(QUODRA_ATTRIBUTION_LEVEL_COMPLETE_TOKEN, "");

    TempDir dir;
    // Must come before the shared clients are used, so that anything they wrote would land in this
    // folder and be found by the last check.
    AppPaths::Configure(dir.Path());
    bool askedForId = false;
    auto userId = [&] {
        askedForId = true;
        return std::string("id");
    };
    ProgressionAnalyticsClient& analytics = ProgressionAnalyticsClient::Shared();
    analytics.Initialize(userId);
    analytics.AddDesignEvent("tap");
    AttributionClient& attribution = AttributionClient::Shared();
    attribution.Start({.appToken = QUODRA_ATTRIBUTION_APP_TOKEN}, userId);
    attribution.TrackEvent(AttributionEvent(QUODRA_ATTRIBUTION_LEVEL_COMPLETE_TOKEN));

    EXPECT_FALSE(analytics.IsConfigured());
    EXPECT_FALSE(attribution.IsConfigured());
    // Holds only if nothing else in the process has delivered through the shared clients before.
    EXPECT_EQ(analytics.Delivery().Counted(), 1u);
    EXPECT_EQ(attribution.Delivery().Counted(), 1u);
    EXPECT_FALSE(askedForId);
    // The data folder may be missing or empty; only one with something in it fails.
    EXPECT_FALSE(std::filesystem::exists(AppPaths::DataDir()) && !std::filesystem::is_empty(AppPaths::DataDir()));
}

}  // namespace
}  // namespace quodra
