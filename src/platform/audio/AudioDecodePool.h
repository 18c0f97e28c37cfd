// The audio module's decode threads: clips are decoded here, off the main thread, so
// that loading the sound list costs the frame nothing (see AudioClip::LoadAsync). One
// pool for the process, like the engine; its threads start with the first task.
//
// Tasks run in order of arrival. When the process ends, the tasks not yet started are
// dropped and the running ones are asked to stop (StopFlag) and waited for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quodra {

class AudioDecodePool {
public:
    static constexpr int Threads = 2;

    static AudioDecodePool& Get();
    ~AudioDecodePool();
    AudioDecodePool(const AudioDecodePool&) = delete;
    AudioDecodePool& operator=(const AudioDecodePool&) = delete;

    // Thread-safe; a task may post further tasks.
    void Post(std::function<void()> task);
    // Blocks until no task is queued or running: every clip asked for so far is decoded
    // (or has failed). Headless runs and tests call it to start from the same state.
    void WaitUntilIdle();

    // Set when the process ends; a long task checks it now and then and gives up.
    const std::atomic<bool>& StopFlag() const { return m_stopping; }

private:
    AudioDecodePool() = default;
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a task arrived, or the pool stops
    std::condition_variable m_idle;  // the last task finished
    std::deque<std::function<void()>> m_queue;
    std::size_t m_running = 0;
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
};

}  // namespace quodra
