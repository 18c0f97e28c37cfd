// The thread that keeps every stream's ring filled ahead of the mix while a real-time
// device plays (see AudioStream). It wakes every PeriodMilliseconds, and at once when a
// stream restarts, and tops up each stream alive; while the engine is suspended it sleeps. When the frames drive the mix instead,
// it does not run: the engine fills the streams on the main thread (AudioEngine::FillStreams).
// One for the process, like the engine; the engine starts and stops it with the device.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quodra {

class AudioStream;

class AudioStreamer {
public:
    static constexpr int PeriodMilliseconds = 10;

    static AudioStreamer& Get();
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    // Thread-safe. The streamer keeps no stream alive: one that its owner lets go is dropped.
    void Add(const std::shared_ptr<AudioStream>& stream);
    // A stream was restarted: fill now rather than at the next period.
    void Wake();

    // Main thread, by the engine.
    void Start();
    void Stop();
    bool Running() const;

private:
    AudioStreamer() = default;
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::weak_ptr<AudioStream>> m_streams;
    std::vector<std::shared_ptr<AudioStream>> m_filling;  // the thread's own, between its passes
    std::thread m_thread;
    bool m_running = false;
    bool m_woken = false;
};

}  // namespace quodra
