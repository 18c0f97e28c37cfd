#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioVoice.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <memory>

namespace quodra {
namespace {

constexpr int kScratchFrames = 1024;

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
    for (AudioVoice* voice : m_voices)
        if (voice->m_state.load(std::memory_order_relaxed) == AudioVoice::State::Playing)
            MixVoice(*voice, out, frames);
    m_renderedFrames += static_cast<std::uint64_t>(frames);
}

void AudioEngine::MixVoice(AudioVoice& voice, float* out, int frames) {
    const std::vector<float>* buffer = voice.m_buffer.get();
    const std::size_t length = buffer ? buffer->size() / Channels : 0;
    if (length == 0) {
        voice.m_position = 0;
        voice.SetState(AudioVoice::State::Idle);
        return;
    }
    float gain = voice.m_volume;
    if (voice.m_output) gain *= voice.m_output->GainLocked();
    const float* samples = buffer->data();
    std::size_t position = std::min(voice.m_position, length);
    int done = 0;
    while (done < frames) {
        if (position >= length) {
            if (!voice.m_loop) {
                voice.m_position = 0;
                voice.SetState(AudioVoice::State::Idle);
                return;
            }
            position = 0;
        }
        const std::size_t run = std::min(length - position, static_cast<std::size_t>(frames - done));
        const float* from = samples + position * Channels;
        float* to = out + static_cast<std::size_t>(done) * Channels;
        for (std::size_t i = 0; i < run * Channels; ++i) to[i] += from[i] * gain;
        position += run;
        done += static_cast<int>(run);
    }
    // A clip that ends exactly with the block is over now, not a block later.
    if (position >= length && !voice.m_loop) {
        voice.m_position = 0;
        voice.SetState(AudioVoice::State::Idle);
        return;
    }
    voice.m_position = position >= length ? 0 : position;
}

}  // namespace quodra
