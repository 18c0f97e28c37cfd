#include "platform/core/MainThreadQueue.h"

#include "platform/core/Runtime.h"

#include <utility>

namespace quodra {

bool MainThreadQueue::Poster::Post(Call call) const {
    if (!m_mailbox || !call) return false;
    std::lock_guard lock(m_mailbox->mutex);
    if (!m_mailbox->open) return false;  // the call dies here, on the posting thread
    m_mailbox->calls.push_back(std::move(call));
    // Under the lock: once SetWaker({}) returns, no post still calls the old waker.
    if (m_mailbox->waker) m_mailbox->waker();
    return true;
}

MainThreadQueue::MainThreadQueue(Runtime& runtime) : m_runtime(runtime) {
    m_runtime.AddSystem(FramePhase::Input, [this] { RunPosted(); }, this);
    // A post that came after this frame's run wants the next frame at once.
    m_runtime.AddSystem(
        FramePhase::Render,
        [this] {
            if (Pending() > 0) m_runtime.KeepAwake();
        },
        this);
}

MainThreadQueue::~MainThreadQueue() {
    std::deque<Call> dropped;
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->open = false;
        m_mailbox->waker = nullptr;
        dropped.swap(m_mailbox->calls);
    }
    // What the calls captured is released here, on the main thread, outside the lock.
}

void MainThreadQueue::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->waker = std::move(waker);
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(m_mailbox->mutex);
    return m_mailbox->calls.size();
}

void MainThreadQueue::RunPosted() {
    std::deque<Call> calls;
    {
        std::lock_guard lock(m_mailbox->mutex);
        calls.swap(m_mailbox->calls);
    }
    for (Call& call : calls) call();
}

}  // namespace quodra
