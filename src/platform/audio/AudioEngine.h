// The mixing core behind every voice, one per process: it keeps the voices and mixes the
// playing ones into interleaved stereo floats at 48 kHz. A voice's gain is its volume
// times the linear gain of its output group and of each parent group, read afresh for
// every block; a volume or group change starts in the next block and the gain slides
// there over FadeFrames (see GainFade), and stopping, pausing and resuming fade the same
// way, so that no change cuts the wave with a click. Clips hold 16-bit samples; the mix
// turns them into floats as it adds them up, and allocates nothing.
//
// Who drives it: an open real-time device calls Render from its audio thread (see
// AudioDevice), and AudioStreamer's thread keeps the streams filled. With no device, or
// with SDL's silent "dummy" output (headless runs), the frames drive it instead: every
// runtime that holds voices advances it by each frame's real seconds in
// FramePhase::LateUpdate, filling the streams on the main thread first, so a headless run
// plays out the same way each time and voices still end when their clips do. While
// suspended (the app in the background) nothing is mixed at all.
//
// Every frame, also with a device, the same step hands each voice whose clip has finished
// decoding its samples or its stream (and starts a voice that waits to play it).
//
// The voice and group state that the mix reads is guarded by Mutex(). Main-thread code
// holds it only to change a few fields, and never allocates while holding it; the decode
// and stream threads never take it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quodra {

class AudioVoice;
class Runtime;

class AudioEngine {
public:
    static constexpr int SampleRate = 48000;  // frames per second
    static constexpr int Channels = 2;        // interleaved left, right
    // Length of every fade: long enough that no change clicks, short enough to feel immediate.
    static constexpr int FadeMilliseconds = 8;
    static constexpr int FadeFrames = SampleRate * FadeMilliseconds / 1000;  // 384 frames

    static AudioEngine& Get();

    // Adds the next frames of every playing voice to out (frames x 2 floats). Voices that
    // reach the end of their clip without looping become idle. A streamed voice whose ring
    // has run dry is silent for the rest of the block (counted in StreamUnderruns).
    void Render(float* out, int frames);

    // Mixes the next seconds (carrying fractions of a frame over) and drops the result.
    void Advance(double seconds);
    // Decodes, on this thread, what the streams of the voices being mixed need for the
    // next frames. Advance does it before every block; code that calls Render itself
    // without a real-time device (tests, offline renders) calls it first. With a real-time
    // device it does nothing: the stream thread fills the streams. Main thread.
    void FillStreams(int frames);

    // Hands the voices whose clips have finished decoding their samples (see above).
    // Main thread; the frame step calls it.
    void BindDecodedClips();

    // True while a real-time device pulls the mix; false means the frames drive it.
    bool RealTime() const;
    void SetRealTime(bool realTime);

    // While suspended the frames do not advance the mix and the stream thread sleeps
    // (AudioDevice pauses its device).
    bool Suspended() const { return m_suspended.load(std::memory_order_relaxed); }
    void SetSuspended(bool suspended);

    // Registers the frame-driven step on the runtime, once per runtime.
    void InstallOn(Runtime& runtime);

    std::mutex& Mutex() { return m_mutex; }
    std::uint64_t RenderedFrames() const;
    std::size_t VoiceCount() const;
    // Blocks in which a streamed voice had no frames to play, since the process started.
    std::uint64_t StreamUnderruns() const { return m_underruns.load(std::memory_order_relaxed); }

private:
    friend class AudioVoice;

    AudioEngine();
    void Register(AudioVoice& voice);
    void Unregister(AudioVoice& voice);
    // Playing, or paused and still fading out. Callers hold the mutex.
    static bool Heard(const AudioVoice& voice);
    void MixVoice(AudioVoice& voice, bool playing, float* out, int frames);
    void MixTail(AudioVoice& voice, float* out, int frames);

    mutable std::mutex m_mutex;
    std::vector<AudioVoice*> m_voices;  // changed on the main thread only, under the mutex
    std::vector<float> m_scratch;       // frame-driven mixing lands here
    double m_pendingFrames = 0.0;       // main thread only
    std::uint64_t m_renderedFrames = 0;
    bool m_realTime = false;
    std::atomic<bool> m_suspended{false};
    std::atomic<std::uint64_t> m_underruns{0};
};

// Samples in one interleaved frame, as an index.
inline constexpr std::size_t kAudioChannels = AudioEngine::Channels;

}  // namespace quodra
