/*
 * Runs one background thread that fills the rings of the registered streams. Streams are held
 * weakly; each pass turns the live ones into strong references under m_mutex, then decodes with
 * the mutex free, so Add and Wake don't wait for a decode. m_woken and m_running, both guarded by
 * that mutex, carry wake-ups and the stop to the thread.
 */
#include "platform/audio/AudioStreamer.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioStream.h"

#include <chrono>

namespace quodra {

AudioStreamer& AudioStreamer::Get() {
    static AudioStreamer streamer;
    return streamer;
}

AudioStreamer::~AudioStreamer() { Stop(); }

void AudioStreamer::Add(const std::shared_ptr<AudioStream>& stream) {
    {
        std::lock_guard lock(m_mutex);
        // Expired entries are dropped only here; until then Run skips them.
        std::erase_if(m_streams, [](const std::weak_ptr<AudioStream>& s) { return s.expired(); });
        m_streams.push_back(stream);
        m_woken = true;
    }
    m_wake.notify_one();
}

void AudioStreamer::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_one();
}

void AudioStreamer::Start() {
    std::lock_guard lock(m_mutex);
    if (m_running) return;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void AudioStreamer::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) return;
        m_running = false;
    }
    m_wake.notify_one();
    // Joined with the mutex free, since Run must take it again to see m_running false and leave.
    m_thread.join();
}

bool AudioStreamer::Running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void AudioStreamer::Run() {
    std::unique_lock lock(m_mutex);
    while (m_running) {
        // Suspended, nothing is played: it sleeps until woken (by the resume, among others).
        if (AudioEngine::Get().Suspended())
            m_wake.wait(lock, [this] { return !m_running || m_woken; });
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(PeriodMilliseconds),
                            [this] { return !m_running || m_woken; });
        // Cleared before the fill, so a Wake that comes during the fill survives and cuts the next
        // wait short.
        m_woken = false;
        if (!m_running) break;
        for (const std::weak_ptr<AudioStream>& weak : m_streams)
            if (std::shared_ptr<AudioStream> stream = weak.lock()) m_filling.push_back(std::move(stream));
        lock.unlock();
        for (const std::shared_ptr<AudioStream>& stream : m_filling) stream->Fill();
        // A stream whose voice let it go meanwhile ends here, outside the lock.
        m_filling.clear();
        lock.lock();
    }
}

}  // namespace quodra
