// The mixing core behind every voice, one per process: it keeps the voices and mixes the
// playing ones into interleaved stereo floats at 48 kHz. A voice's gain is its volume
// times the linear gain of its output group and of each parent group, read afresh for
// every block; a volume or group change starts in the next block and the gain slides
// there over FadeFrames (see GainFade), and stopping, pausing and resuming fade the same
// way, so that no change cuts the wave with a click.
//
// Who drives it: an open real-time device calls Render from its audio thread (see
// AudioDevice). With no device, or with SDL's silent "dummy" output (headless runs), the
// frames drive it instead: every runtime that holds voices advances it by each frame's
// real seconds in FramePhase::LateUpdate, so a headless run plays out the same way each
// time and voices still end when their clips do.
//
// The voice and group state that the mix reads is guarded by Mutex(). Main-thread code
// holds it only to change a few fields, and never allocates while holding it.
#pragma once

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
    // reach the end of their clip without looping become idle.
    void Render(float* out, int frames);

    // Mixes the next seconds (carrying fractions of a frame over) and drops the result.
    void Advance(double seconds);

    // True while a real-time device pulls the mix; false means the frames drive it.
    bool RealTime() const;
    void SetRealTime(bool realTime);

    // Registers the frame-driven step on the runtime, once per runtime.
    void InstallOn(Runtime& runtime);

    std::mutex& Mutex() { return m_mutex; }
    std::uint64_t RenderedFrames() const;
    std::size_t VoiceCount() const;

private:
    friend class AudioVoice;

    AudioEngine();
    void Register(AudioVoice& voice);
    void Unregister(AudioVoice& voice);
    void MixVoice(AudioVoice& voice, bool playing, float* out, int frames);
    void MixTail(AudioVoice& voice, float* out, int frames);

    mutable std::mutex m_mutex;
    std::vector<AudioVoice*> m_voices;
    std::vector<float> m_scratch;  // frame-driven mixing lands here
    double m_pendingFrames = 0.0;  // main thread only
    std::uint64_t m_renderedFrames = 0;
    bool m_realTime = false;
};

}  // namespace quodra
