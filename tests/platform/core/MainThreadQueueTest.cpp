/*
 * Checks the queue that lets any thread hand a call to the main thread. A Poster, which can be
 * copied into a worker, puts calls in the queue; the runtime runs them in order early in its next
 * Step, before physics. Posting also calls the waker and makes SecondsUntilNeeded return 0, so
 * that an idle host does not sleep through the call. Once the queue is gone, Post returns false
 * and drops the call.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quodra {
namespace {

// What SecondsUntilNeeded returns when no frame is wanted: the host may wait without a limit.
constexpr double kNever = std::numeric_limits<double>::infinity();

TEST(MainThreadQueueTest, CallsPostedFromWorkersRunOnTheMainThreadInOrderEarlyInTheNextFrame) {
    testing::TestRuntime runtime;
    std::vector<std::string> journal;
    // Marks a later point of the frame. It is added before the queue is installed and still runs
    // after it, so the phase decides, not the order of installation.
    runtime->AddSystem(FramePhase::Physics, [&] { journal.push_back("physics"); });
    MainThreadQueue& queue = runtime->FindOrInstall<MainThreadQueue>();
    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;

    std::thread worker([poster = queue.GetPoster(), &journal, &allOnMain, mainThread] {
        for (const char* name : {"a", "b", "c"})
            poster.Post([&journal, &allOnMain, mainThread, name] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                // No lock is needed: the calls run inside Step on the main thread, after the
                // worker has been joined.
                journal.push_back(name);
            });
    });
    worker.join();
    EXPECT_TRUE(journal.empty());  // nothing runs inside Post
    EXPECT_EQ(queue.Pending(), 3u);

    runtime.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "physics"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(queue.Pending(), 0u);

    // A call that posts another: the second waits for the frame after.
    journal.clear();
    queue.Post([&] {
        journal.push_back("first");
        queue.Post([&] { journal.push_back("second"); });
    });
    runtime.Step();
    // Only the calls waiting when the queue's run begins are carried out, so a call that keeps
    // posting cannot hold up a frame forever.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "physics"}));
    runtime.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "physics", "second", "physics"}));
}

TEST(MainThreadQueueTest, PostsFromManyThreadsKeepEachThreadsOrderAndAllArrive) {
    testing::TestRuntime runtime;
    MainThreadQueue& queue = runtime->FindOrInstall<MainThreadQueue>();
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    // Sized up front and filled without a lock, since the workers only post and the pushes happen
    // on the main thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([poster = queue.GetPoster(), &seen, t] {
            for (int i = 0; i < kPosts; ++i) poster.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    for (std::thread& worker : workers) worker.join();
    runtime.Step();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts)) << "thread " << t;
        // Posts of different threads may interleave, but within one thread they keep their order:
        // 0, 1, 2 up to 499.
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(MainThreadQueueTest, APostWakesTheHostAndKeepsTheNextFrameWanted) {
    testing::TestRuntime runtime;
    MainThreadQueue& queue = runtime->FindOrInstall<MainThreadQueue>();
    std::atomic<int> wakes{0};
    std::thread::id wokenOn;  // written on the worker, read after it has joined
    queue.SetWaker([&] { wokenOn = std::this_thread::get_id(); });
    runtime.Step();
    ASSERT_EQ(runtime->SecondsUntilNeeded(), kNever);

    std::thread::id workerId;
    std::thread worker([&workerId, poster = queue.GetPoster()] {
        workerId = std::this_thread::get_id();
        poster.Post([] {});
    });
    worker.join();
    // The waker runs on the posting thread, not on the main one, so it must be fit to be called
    // from there.
    EXPECT_EQ(wokenOn, workerId);

    queue.SetWaker([&] { ++wakes; });
    queue.Post([] {});
    queue.Post([] {});
    EXPECT_EQ(wakes, 2);  // one wake a post

    // A post during a frame, after the queue's run: the frame after is wanted at once.
    runtime.Step();
    // LateUpdate comes after the queue's run, so this call cannot be taken in the same frame. The
    // posted flag limits it to one post; otherwise the runtime would never become idle again.
    runtime->AddSystem(FramePhase::LateUpdate, [&, posted = false]() mutable {
        if (!posted) queue.Post([] {});
        posted = true;
    });
    runtime.Step();
    EXPECT_EQ(runtime->SecondsUntilNeeded(), 0.0);
    runtime.Step();
    // The frame has run the call and nothing else is waiting, so the wait is unlimited again.
    EXPECT_EQ(runtime->SecondsUntilNeeded(), kNever);

    // Without a waker a post still arrives; it just cannot cut a wait short.
    queue.SetWaker({});
    const int before = wakes;
    bool ran = false;
    queue.Post([&] { ran = true; });
    EXPECT_EQ(wakes, before);
    runtime.Step();
    EXPECT_TRUE(ran);
}

TEST(MainThreadQueueTest, CallsPostedAfterTheQueueIsGoneAreDroppedAndReleased) {
    MainThreadQueue::Poster poster;
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> pendingAtTeardown;
    bool ran = false;
    {
        testing::TestRuntime runtime;
        poster = runtime->FindOrInstall<MainThreadQueue>().GetPoster();
        auto pending = std::make_shared<int>(1);
        pendingAtTeardown = pending;
        // Post returns true because the queue accepted the call, which is no promise that it will
        // run.
        EXPECT_TRUE(poster.Post([pending, &ran] { ran = true; }));
    }
    // Queued when the runtime went: never run, and what it held is freed.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(pendingAtTeardown.expired());

    std::thread late([&poster, captured] {
        // The poster outlives its queue and has to detect that from another thread, without
        // touching the destroyed queue.
        EXPECT_FALSE(poster.Post([captured] { *captured = 0; }));
    });
    late.join();
    EXPECT_EQ(*captured, 7);
    EXPECT_EQ(captured.use_count(), 1);  // the dropped call let go of its copy

    // A default-made Poster belongs to no queue and refuses in the same way.
    EXPECT_FALSE(MainThreadQueue::Poster().Post([] {}));

    // Uninstalled, not torn down: the same.
    testing::TestRuntime runtime;
    MainThreadQueue::Poster uninstalled = runtime->FindOrInstall<MainThreadQueue>().GetPoster();
    runtime->Uninstall<MainThreadQueue>();
    EXPECT_FALSE(uninstalled.Post([&] { ran = true; }));
    runtime.Step();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quodra
