/*
 * Checks which events the analytics client accepts and the exact JSON it queues for them. Taken()
 * counts accepted events, and those then pass to the client's delivery, which counts or queues
 * them. The first two tests need no endpoint, as they look only at the counts; the last one reads
 * the queue.
 */
#include "platform/sdk/ProgressionAnalyticsClient.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;

TEST(ProgressionAnalyticsClientTest, EventsAreTakenOnlyAfterInitializeAndWhileSubmissionIsOn) {
    ProgressionAnalyticsClient client({});
    client.AddDesignEvent("early");
    EXPECT_EQ(client.Taken(), 0u);
    client.Initialize({});
    client.AddDesignEvent("tap");
    client.SetEnabledEventSubmission(false);
    client.AddDesignEvent("off");
    client.SetEnabledEventSubmission(true);
    client.AddDesignEvent("on");
    // Only "tap" and "on" are left. The events from before Initialize and from the time with
    // submission off are lost, not held back for later.
    EXPECT_EQ(client.Taken(), 2u);
    EXPECT_EQ(client.Delivery().Counted(), 2u);
}

TEST(ProgressionAnalyticsClientTest, MalformedProgressionEventsAreRefused) {
    ProgressionAnalyticsClient client({});
    client.Initialize({});
    // No name at all, too many names, an empty name after a good one, and a single empty name.
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
             {}, {"a", "b", "c", "d"}, {"a", ""}, {""}}) {
        client.AddProgressionEvent(ProgressionStatus::Start, names);
    }
    client.AddDesignEvent("");
    EXPECT_EQ(client.Taken(), 0u);
}

TEST(ProgressionAnalyticsClientTest, QueuedEventsCarryThePlayersIdAndNeverTheKey) {
    TempDir dir;
    // The folder is declared before the client, so it is removed only after the client has let go
    // of the queue file.
    ProgressionAnalyticsClient client({.delivery = {.endpoint = "http://127.0.0.1:1/e",
                                                    .token = "gamekey0000",
                                                    .queueFile = dir.Path() / "analytics.queue"}});
    client.Initialize([] { return std::string("5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"); });
    // The names are joined to the status with colons, giving fail:w1:3. No score is passed here,
    // so the field is left out and not sent as zero.
    client.AddProgressionEvent(ProgressionStatus::Fail, {"w1", "3"});
    client.AddProgressionEvent(ProgressionStatus::Complete, {"w1"}, 42);
    client.AddResourceEvent(ResourceFlow::Sink, "star", 2, "hat", "h1");
    client.AddDesignEvent("level_up", 5.0f);
    std::vector<std::string> queued = client.Delivery().Queue()->Peek(10);
    // Neighbouring literals without a comma join into one string, so this list has four entries.
    // The keys stand in alphabetical order, as the JSON library sorts them.
    const std::vector<std::string> expected = {
        R"({"category":"progression","event_id":"fail:w1:3","user_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"})",
        R"({"category":"progression","event_id":"complete:w1","score":42,)"
        R"("user_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"})",
        R"({"amount":2,"category":"resource","currency":"star","flow":"sink","item_id":"h1","item_type":"hat",)"
        R"("user_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f"})",
        R"({"category":"design","event_id":"level_up","user_id":"5b7c0f2e-8d1a-4c3b-9e6f-0a1b2c3d4e5f","value":5.0})",
    };
    // Whole strings are compared, so an extra field, such as one holding the key, would fail too.
    EXPECT_EQ(queued, expected);
}

}  // namespace
}  // namespace quodra
