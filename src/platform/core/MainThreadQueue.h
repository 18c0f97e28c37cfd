// Brings work finished on another thread back to the main thread: a worker posts a call,
// and the call runs on the main thread in FramePhase::Input of the next frame, in the
// order posted. A module of its Runtime (FindOrInstall<MainThreadQueue>()).
//
// Usage rules:
// - Post is thread-safe. A worker keeps a Poster (taken on the main thread), not the
//   queue: a Poster stays safe to use after the queue and its runtime are gone, and what
//   it posts then is dropped.
// - A posted call that needs a component holds a Ref to it and tests it first: the
//   component may have been destroyed while the worker ran.
// - A post wakes an idling host: the host gives the queue a waker (SetWaker) that cuts
//   its wait short (GameHost pushes an event that ends its idle wait), and calls still
//   queued at the frame's Render phase keep the runtime awake (SecondsUntilNeeded 0).
//   While the window is hidden the host sleeps on; the calls wait for its next frame.
// - Calls posted by a running call run in the next frame. Calls still queued when the
//   queue goes are dropped without running (destroyed on the main thread).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quodra {

class Runtime;

class MainThreadQueue {
    struct Mailbox;

public:
    using Call = std::function<void()>;

    // A handle for workers: cheap to copy, thread-safe, safe after the queue is gone.
    class Poster {
    public:
        Poster() = default;  // posts nothing
        // False when the call was dropped (no queue, or the queue is gone).
        bool Post(Call call) const;

    private:
        friend class MainThreadQueue;
        explicit Poster(std::shared_ptr<Mailbox> mailbox) : m_mailbox(std::move(mailbox)) {}
        std::shared_ptr<Mailbox> m_mailbox;
    };

    explicit MainThreadQueue(Runtime& runtime);
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Thread-safe while the queue lives; a worker that may outlive it uses a Poster.
    bool Post(Call call) { return GetPoster().Post(std::move(call)); }
    Poster GetPoster() const { return Poster(m_mailbox); }
    // Called (on the posting thread, at most once per post) to wake the host from an idle
    // wait; it must be thread-safe and quick. Empty: no waker. Main thread only.
    void SetWaker(std::function<void()> waker);
    // Calls posted and not yet run.
    std::size_t Pending() const;

private:
    struct Mailbox {
        std::mutex mutex;
        std::deque<Call> calls;
        std::function<void()> waker;
        bool open = true;
    };

    void RunPosted();

    Runtime& m_runtime;
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
};

}  // namespace quodra
