/*
 * Runs posted tasks on a fixed set of threads sharing one queue. Post queues a task and wakes a
 * thread; Run takes it under the mutex but executes it unlocked, so tasks can overlap and post
 * more. The pool is idle when the queue is empty and the running count is 0, both read under that
 * mutex.
 */
#include "platform/assets/WorkerPool.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace quodra {

WorkerPool::WorkerPool(int threads) {
    const int count = std::max(1, threads);
    m_threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
    // `dropped` goes here, on the destroying thread, after the workers are gone.
}

void WorkerPool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerPool::WaitUntilIdle() {
    // Must not be called from a task: that task is itself counted in m_running, so the wait would
    // never end.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

bool WorkerPool::Busy() {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_running != 0;
}

void WorkerPool::Run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) return;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        // Counted before the lock is released, so no waiter sees an empty queue and a zero count
        // while this task is still to run.
        ++m_running;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            Log::Error(std::string("A background task failed: ") + error.what());
        }
        task = nullptr;  // its captures go before the pool counts it finished
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0) m_idle.notify_all();
    }
}

}  // namespace quodra
