// A few threads that run queued tasks in order of arrival: the asset system reads,
// verifies and decodes on them so the main thread never waits for a disk or a decoder.
// Destroying the pool drops the tasks not yet started and waits for the running ones.
// A task that throws is logged and counted finished; the thread goes on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quodra {

class WorkerPool {
public:
    // threads below 1 become 1.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Thread-safe; a task may post further tasks.
    void Post(std::function<void()> task);
    // Blocks until no task is queued or running.
    void WaitUntilIdle();
    // Whether a task is queued or running.
    bool Busy();

    int ThreadCount() const { return static_cast<int>(m_threads.size()); }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a task arrived, or the pool stops
    std::condition_variable m_idle;  // the last task finished
    std::deque<std::function<void()>> m_queue;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace quodra
