// Keeps every thread of the audio decode pool busy until released, so that a clip loaded
// meanwhile is deterministically still decoding: the late-sound rules can be shown.
#pragma once

#include "platform/audio/AudioDecodePool.h"

#include <condition_variable>
#include <mutex>

namespace quodra::testing {

class DecodeHold {
public:
    DecodeHold() {
        for (int i = 0; i < AudioDecodePool::Threads; ++i)
            AudioDecodePool::Get().Post([this] {
                std::unique_lock lock(m_mutex);
                ++m_holding;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
                --m_holding;
                m_changed.notify_all();
            });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding == AudioDecodePool::Threads; });
    }
    ~DecodeHold() {
        Release();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding == 0; });
    }
    DecodeHold(const DecodeHold&) = delete;
    DecodeHold& operator=(const DecodeHold&) = delete;

    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holding = 0;
    bool m_released = false;
};

}  // namespace quodra::testing
