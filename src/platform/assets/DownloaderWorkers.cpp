/*
 * Runs posted tasks on a fixed set of threads that share one queue: Post adds at the back, Run
 * takes from the front, and both do so under the mutex.
 */
#include "platform/assets/DownloaderWorkers.h"

#include <algorithm>

namespace quodra {

DownloaderWorkers::DownloaderWorkers(int threads) {
    // A count of 0 or less still starts one thread, or posted tasks would never run.
    for (int i = 0; i < std::max(1, threads); ++i) m_threads.emplace_back([this] { Run(); });
}

DownloaderWorkers::~DownloaderWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void DownloaderWorkers::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void DownloaderWorkers::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the lock, so other threads can take tasks meanwhile and a task may itself
        // call Post.
        task();
    }
}

}  // namespace quodra
