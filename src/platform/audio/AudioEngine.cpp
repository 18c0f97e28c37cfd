#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioVoice.h"
#include "platform/audio/GainFade.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <memory>

namespace quodra {
namespace {

constexpr int kScratchFrames = 1024;
constexpr std::size_t kChannels = AudioEngine::Channels;

enum class MixEnd { Frames, Silent, ClipEnded };

// Adds frames of the interleaved stereo buffer from position on into out, scaled by the
// fade's gain frame by frame, and moves position on. Stops early at the end of a clip that
// does not loop and, with untilSilent, once the fade has settled at 0.
MixEnd MixRun(const std::vector<float>& buffer, std::size_t& position, bool loop, GainFade& fade, bool untilSilent,
              float* out, int frames) {
    const std::size_t length = buffer.size() / kChannels;
    if (length == 0) return MixEnd::ClipEnded;
    const float* samples = buffer.data();
    std::size_t at = std::min(position, length);
    std::size_t done = 0;
    const auto total = static_cast<std::size_t>(frames);
    MixEnd end = MixEnd::Frames;
    while (done < total) {
        if (at >= length) {
            if (!loop) {
                end = MixEnd::ClipEnded;
                break;
            }
            at = 0;
        }
        if (fade.Settled() && untilSilent && fade.Gain() == 0.0f) {
            end = MixEnd::Silent;
            break;
        }
        std::size_t run = std::min(length - at, total - done);
        const float* from = samples + at * kChannels;
        float* to = out + done * kChannels;
        if (!fade.Settled()) {
            run = std::min(run, static_cast<std::size_t>(fade.FramesLeft()));
            for (std::size_t i = 0; i < run * kChannels; i += kChannels) {
                const float gain = fade.Next();
                to[i] += from[i] * gain;
                to[i + 1] += from[i + 1] * gain;
            }
        } else if (const float gain = fade.Gain(); gain != 0.0f) {
            for (std::size_t i = 0; i < run * kChannels; ++i) to[i] += from[i] * gain;
        }
        at += run;
        done += run;
    }
    // A clip that ends exactly with the block is over now, not a block later; so is a fade.
    if (end == MixEnd::Frames && at >= length && !loop) end = MixEnd::ClipEnded;
    if (end == MixEnd::Frames && untilSilent && fade.Settled() && fade.Gain() == 0.0f) end = MixEnd::Silent;
    position = at >= length ? 0 : at;
    return end;
}

// Keeps the mixer in step with a runtime's frames when no device pulls the samples.
class FrameDriver {
public:
    explicit FrameDriver(Runtime& runtime) {
        runtime.AddSystem(
            FramePhase::LateUpdate,
            [&runtime] {
                AudioEngine& engine = AudioEngine::Get();
                if (!engine.RealTime()) engine.Advance(runtime.Clock().unscaledDeltaTime);
            },
            this);
    }
};

}  // namespace

AudioEngine& AudioEngine::Get() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : m_scratch(static_cast<std::size_t>(kScratchFrames) * Channels) {}

bool AudioEngine::RealTime() const {
    std::lock_guard lock(m_mutex);
    return m_realTime;
}

void AudioEngine::SetRealTime(bool realTime) {
    std::lock_guard lock(m_mutex);
    m_realTime = realTime;
}

std::uint64_t AudioEngine::RenderedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_renderedFrames;
}

std::size_t AudioEngine::VoiceCount() const {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

void AudioEngine::Register(AudioVoice& voice) {
    std::lock_guard lock(m_mutex);
    m_voices.push_back(&voice);
}

void AudioEngine::Unregister(AudioVoice& voice) {
    std::lock_guard lock(m_mutex);
    std::erase(m_voices, &voice);
}

void AudioEngine::InstallOn(Runtime& runtime) { runtime.FindOrInstall<FrameDriver>(); }

void AudioEngine::Advance(double seconds) {
    if (!(seconds > 0.0)) return;
    m_pendingFrames += seconds * SampleRate;
    while (m_pendingFrames >= 1.0) {
        const int frames = static_cast<int>(std::min(m_pendingFrames, static_cast<double>(kScratchFrames)));
        std::fill(m_scratch.begin(), m_scratch.begin() + static_cast<std::ptrdiff_t>(frames) * Channels, 0.0f);
        Render(m_scratch.data(), frames);
        m_pendingFrames -= frames;
    }
}

void AudioEngine::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    for (AudioVoice* voice : m_voices) {
        if (voice->m_tail.fading) MixTail(*voice, out, frames);
        const AudioVoice::State state = voice->m_state.load(std::memory_order_relaxed);
        // A paused voice is heard until its fade out ends.
        if (state == AudioVoice::State::Playing ||
            (state == AudioVoice::State::Paused && voice->m_fade.Gain() > 0.0f))
            MixVoice(*voice, state == AudioVoice::State::Playing, out, frames);
    }
    m_renderedFrames += static_cast<std::uint64_t>(frames);
}

void AudioEngine::MixVoice(AudioVoice& voice, bool playing, float* out, int frames) {
    const std::vector<float>* buffer = voice.m_buffer.get();
    float target = 0.0f;
    if (playing) {
        target = voice.m_volume;
        if (voice.m_output) target *= voice.m_output->GainLocked();
    }
    if (voice.m_snap) {
        voice.m_fade.Snap(target);
        voice.m_snap = false;
    } else {
        voice.m_fade.To(target);
    }
    // Paused: mixed until silent, then the place is held.
    const MixEnd end = buffer ? MixRun(*buffer, voice.m_position, voice.m_loop, voice.m_fade, !playing, out, frames)
                              : MixEnd::ClipEnded;
    if (end == MixEnd::ClipEnded) {
        voice.m_position = 0;
        voice.m_fade.Snap(0.0f);
        voice.SetState(AudioVoice::State::Idle);
    }
}

void AudioEngine::MixTail(AudioVoice& voice, float* out, int frames) {
    AudioVoice::Tail& tail = voice.m_tail;
    if (!tail.buffer ||
        MixRun(*tail.buffer, tail.position, tail.loop, tail.fade, /*untilSilent=*/true, out, frames) != MixEnd::Frames)
        tail.fading = false;
}

}  // namespace quodra
