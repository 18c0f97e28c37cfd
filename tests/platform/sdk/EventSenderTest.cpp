/*
 * Checks how queued events travel to a server: in batches, with retries, and only while sending is
 * allowed. The fixture joins an EventQueue to an in-process TestServer, and Sender() builds the
 * object that carries events from one to the other. A round is one Update(now), which may start a
 * batch, followed by WaitForAnswer; a later Update then acts on the result. The server's
 * statistics show what arrived, and the queue's size shows what was given up or delivered.
 */
#include "platform/sdk/EventSender.h"

#include "platform/app/AppEvents.h"
#include "platform/core/Log.h"
#include "platform/sdk/EventDelivery.h"
#include "platform/assets/TestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quodra {
namespace {

using testing::TempDir;
using testing::TestServer;
using Strings = std::vector<std::string>;

constexpr const char* kPath = "/v1/events";
constexpr const char* kToken = "k3y-0f-the-game";

// A queue in a fresh folder, sent to the in-process server. Time is given to Update by
// the test (a number), so retries are decided without waiting.
class EventSenderTest : public ::testing::Test {
protected:
    EventSenderTest() : m_queue({.file = m_dir.Path() / "q.queue"}) {}
    // The paused state belongs to AppEvents and not to the fixture, so a test that ended before
    // its own resume would pass it on to the next one.
    ~EventSenderTest() override {
        if (AppEvents::IsPaused()) AppEvents::NotifyResumed();
    }

    std::unique_ptr<EventSender> Sender(std::size_t batch = 50) {
        return std::make_unique<EventSender>(
            m_queue, EventSenderSettings{.endpoint = m_server.Url() + kPath, .token = kToken, .batchEvents = batch});
    }
    // Waits (a bounded while, for the loopback answer) until the sender has no batch out.
    static void WaitForAnswer(const EventSender& sender) {
        // Gives up after 1000 waits of 10 ms, about ten seconds. The ASSERT leaves only this
        // helper; the calling test runs on.
        for (int i = 0; i < 1000 && sender.IsSending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(sender.IsSending());
    }
    void Push(const Strings& events) {
        for (const std::string& e : events) m_queue.Push(e);
    }

    TempDir m_dir;
    TestServer m_server;
    // Declared after m_dir, whose path it needs. Senders are locals of the tests and so are gone
    // before the queue they read from.
    EventQueue m_queue;
};

TEST_F(EventSenderTest, EventsGoInBatchesWithTheTokenInTheHeaderAndLeaveTheQueueWhenDelivered) {
    Push({"1", "2", "3", "4", "5"});
    auto sender = Sender(2);
    // The limit on now ends the loop if the queue never empties.
    for (double now = 0; m_queue.Size() > 0 && now < 10; ++now) {
        sender->Update(now);
        WaitForAnswer(*sender);
    }
    TestServer::PathStats stats = m_server.Stats(kPath);
    EXPECT_EQ(stats.posted, (Strings{"[1,2]", "[3,4]", "[5]"}));
    // Round brackets choose the constructor that takes a count: three equal headers, one for each
    // batch.
    EXPECT_EQ(stats.authorizations, Strings(3, std::string("Bearer ") + kToken));
    EXPECT_EQ(sender->BatchesSent(), 3u);
    EXPECT_EQ(EventQueue({.file = m_dir.Path() / "q.queue"}).Size(), 0u);  // also gone from the file
}

TEST_F(EventSenderTest, AFailedBatchStaysAndIsRetriedAfterAGrowingWaitWithoutLoggingTheToken) {
    Push({"1"});
    // The first two requests fail, and the third is answered normally.
    m_server.SetFault(kPath, TestServer::Fault::ServerError, 2);
    auto sender = Sender();
    LogCapture capture;
    sender->Update(0);
    WaitForAnswer(*sender);
    sender->Update(1);  // sees the failure: waits 10 s from here
    EXPECT_EQ(sender->RetryAt(), 11.0);
    // Half a second before the retry is due, so nothing may go out.
    sender->Update(10.5);
    EXPECT_FALSE(sender->IsSending());
    sender->Update(11);
    WaitForAnswer(*sender);
    // The wait is now 20 s and counts from the update that sees the failure: 12 + 20 = 32.
    sender->Update(12);  // the second failure doubles the wait
    EXPECT_EQ(sender->RetryAt(), 32.0);
    sender->Update(32);
    WaitForAnswer(*sender);
    sender->Update(33);
    // The server's list includes the posts it answered with an error, so the two failures and the
    // success make three.
    EXPECT_EQ(m_server.Stats(kPath).posted, Strings(3, "[1]"));
    EXPECT_EQ(m_queue.Size(), 0u);
    EXPECT_EQ(sender->Failures(), 2u);
    // Success clears the retry time, while the count of failures stays.
    EXPECT_EQ(sender->RetryAt(), 0.0);
    ASSERT_EQ(capture.Messages(LogLevel::Warning).size(), 2u);
    for (const LogEntry& entry : capture.Entries()) {
        EXPECT_EQ(entry.message.find(kToken), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(kPath), std::string::npos) << entry.message;
    }
}

TEST_F(EventSenderTest, ARefusedBatchIsDroppedSoItCannotBlockTheQueue) {
    Push({"1", "2"});
    // Unlike a server error, this answer is final: "[1]" is posted once and never repeated.
    m_server.SetFault(kPath, TestServer::Fault::NotFound, 1);
    auto sender = Sender(1);
    LogCapture capture;
    // Three updates are enough: the first sends [1], the second drops it and sends [2], and the
    // third removes [2]. A wait of 10 s after the refusal would leave [2] unsent.
    for (double now = 0; now < 3; ++now) {
        sender->Update(now);
        WaitForAnswer(*sender);
    }
    EXPECT_EQ(m_server.Stats(kPath).posted, (Strings{"[1]", "[2]"}));
    EXPECT_EQ(m_queue.Size(), 0u);
}

TEST_F(EventSenderTest, NothingIsSentWhileSubmissionIsOffOrTheAppIsPaused) {
    Push({"1"});
    auto sender = Sender();
    sender->SetSubmissionEnabled(false);
    sender->Update(0);
    // Submission is back on before the pause, so each of the two conditions has to hold the event
    // back by itself.
    sender->SetSubmissionEnabled(true);
    AppEvents::NotifyPaused();
    sender->Update(1);
    EXPECT_FALSE(sender->IsSending());
    EXPECT_EQ(m_server.TotalRequests(), 0);
    AppEvents::NotifyResumed();
    sender->Update(2);
    WaitForAnswer(*sender);
    EXPECT_EQ(m_server.Stats(kPath).posted, Strings{"[1]"});
}

TEST_F(EventSenderTest, AConfiguredDeliveryQueuesAndSendsThroughItsSender) {
    EventDelivery delivery({.endpoint = m_server.Url() + kPath, .token = kToken, .queueFile = m_dir.Path() / "d.q"});
    delivery.Deliver({{"event_id", "tap"}});
    // Switched off only after Deliver: the event is already queued, and it waits there until
    // submission is on again.
    delivery.SetSubmissionEnabled(false);
    delivery.Update(0);
    EXPECT_EQ(m_server.TotalRequests(), 0);
    delivery.SetSubmissionEnabled(true);
    delivery.Update(1);
    WaitForAnswer(*delivery.Sender());
    EXPECT_EQ(m_server.Stats(kPath).posted, Strings{R"([{"event_id":"tap"}])"});
}

}  // namespace
}  // namespace quodra
