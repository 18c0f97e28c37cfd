/*
 * Runs decode tasks in order of arrival on threads that the first Post starts and the destructor
 * joins. The mutex guards the queue and the running count, from which WaitUntilIdle tells when all
 * work is done. The stop flag is atomic because running tasks read it through StopFlag without
 * that mutex.
 */
#include "platform/audio/AudioDecodePool.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <exception>
#include <string>

namespace quodra {

AudioDecodePool& AudioDecodePool::Get() {
    static AudioDecodePool pool;
    return pool;
}

AudioDecodePool::~AudioDecodePool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that a thread about to sleep cannot miss both the flag and the
        // wake-up.
        m_stopping.store(true);
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void AudioDecodePool::Post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping.load()) return;
        m_queue.push_back(std::move(task));
        // Checked under the lock, so two first posts at once cannot start two sets of threads.
        if (m_threads.empty())
            for (int i = 0; i < Threads; ++i) m_threads.emplace_back([this] { Run(); });
    }
    m_wake.notify_one();
}

void AudioDecodePool::WaitUntilIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void AudioDecodePool::Run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping.load() || !m_queue.empty(); });
        if (m_stopping.load()) break;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            Log::Error(std::string("[Audio] A decode failed: ") + error.what());
        }
        task = nullptr;  // its captures go before the task counts as finished
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0) m_idle.notify_all();
    }
    // SDL keeps its error text per thread; a thread it did not start must let it go itself.
    lock.unlock();
    SDL_TLSCleanup();
}

}  // namespace quodra
