#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioStreamer.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/GainFade.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <memory>

namespace quodra {
namespace {

constexpr int kScratchFrames = 1024;
// 16-bit samples to -1..1. A power of two: folded into the gain, the product is the same
// as scaling the sample first.
constexpr float kSampleScale = 1.0f / 32768.0f;

enum class MixEnd { Frames, Silent, ClipEnded };

// Adds up to run frames of from into to, scaled by the fade's gain frame by frame; while
// the fade moves, no further than its end. Returns the frames added.
std::size_t AddScaled(const std::int16_t* from, float* to, std::size_t run, GainFade& fade) {
    if (!fade.Settled()) {
        run = std::min(run, static_cast<std::size_t>(fade.FramesLeft()));
        for (std::size_t i = 0; i < run * kAudioChannels; i += kAudioChannels) {
            const float gain = fade.Next() * kSampleScale;
            to[i] += static_cast<float>(from[i]) * gain;
            to[i + 1] += static_cast<float>(from[i + 1]) * gain;
        }
    } else if (const float gain = fade.Gain() * kSampleScale; gain != 0.0f) {
        for (std::size_t i = 0; i < run * kAudioChannels; ++i) to[i] += static_cast<float>(from[i]) * gain;
    }
    return run;
}

// Adds frames of the interleaved stereo samples from position on into out, scaled by the
// fade, and moves position on. Stops early at the end of a clip that does not loop and,
// with untilSilent, once the fade has settled at 0.
MixEnd MixRun(const std::int16_t* samples, std::size_t length, std::size_t& position, bool loop, GainFade& fade,
              bool untilSilent, float* out, int frames) {
    if (length == 0) return MixEnd::ClipEnded;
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
        const std::size_t run =
            AddScaled(samples + at * kAudioChannels, out + done * kAudioChannels, std::min(length - at, total - done),
                      fade);
        at += run;
        done += run;
    }
    // A clip that ends exactly with the block is over now, not a block later; so is a fade.
    if (end == MixEnd::Frames && at >= length && !loop) end = MixEnd::ClipEnded;
    if (end == MixEnd::Frames && untilSilent && fade.Settled() && fade.Gain() == 0.0f) end = MixEnd::Silent;
    position = at >= length ? 0 : at;
    return end;
}

// The same for a stream: length is one lap of it. When its ring runs dry the rest of the
// block stays silent and dry is set; the voice keeps its place.
MixEnd MixStream(AudioStream& stream, std::size_t length, std::size_t& position, bool loop, GainFade& fade,
                 bool untilSilent, float* out, int frames, bool& dry) {
    if (length == 0) return MixEnd::ClipEnded;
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
            at = 0;  // the stream runs on into its next lap
        }
        if (fade.Settled() && untilSilent && fade.Gain() == 0.0f) {
            end = MixEnd::Silent;
            break;
        }
        const std::int16_t* data = nullptr;
        std::size_t run = stream.Peek(data, std::min(length - at, total - done));
        if (run == 0) {
            dry = true;
            break;
        }
        run = AddScaled(data, out + done * kAudioChannels, run, fade);
        stream.Consume(run);
        at += run;
        done += run;
    }
    if (end == MixEnd::Frames && at >= length && !loop) end = MixEnd::ClipEnded;
    if (end == MixEnd::Frames && untilSilent && fade.Settled() && fade.Gain() == 0.0f) end = MixEnd::Silent;
    position = at >= length ? 0 : at;
    return end;
}

// Every frame: voices get the clips that have decoded; and when no device pulls the
// samples, the mixer keeps in step with the runtime's frames.
class FrameDriver {
public:
    explicit FrameDriver(Runtime& runtime) {
        runtime.AddSystem(
            FramePhase::LateUpdate,
            [&runtime] {
                AudioEngine& engine = AudioEngine::Get();
                engine.BindDecodedClips();
                if (!engine.RealTime() && !engine.Suspended()) engine.Advance(runtime.Clock().unscaledDeltaTime);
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
    {
        std::lock_guard lock(m_mutex);
        m_realTime = realTime;
    }
    // The streams fill on a thread of their own only while a device pulls them in real time.
    if (realTime)
        AudioStreamer::Get().Start();
    else
        AudioStreamer::Get().Stop();
}

void AudioEngine::SetSuspended(bool suspended) {
    m_suspended.store(suspended, std::memory_order_relaxed);
    if (!suspended) AudioStreamer::Get().Wake();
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

void AudioEngine::BindDecodedClips() {
    // The main thread alone changes the list, so it reads it without the lock.
    for (std::size_t i = 0; i < m_voices.size(); ++i) m_voices[i]->BindIfDecoded();
}

void AudioEngine::FillStreams(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(m_mutex);
    // A real-time device must never wait for a decoder: the stream thread fills for it.
    if (m_realTime) return;
    for (AudioVoice* voice : m_voices)
        if (voice->m_stream && voice->m_bound && Heard(*voice))
            // A fade's worth more, for the tail of a stop or a jump in the next block.
            voice->m_stream->Fill(static_cast<std::size_t>(frames) + FadeFrames);
}

void AudioEngine::Advance(double seconds) {
    if (!(seconds > 0.0)) return;
    m_pendingFrames += seconds * SampleRate;
    while (m_pendingFrames >= 1.0) {
        const int frames = static_cast<int>(std::min(m_pendingFrames, static_cast<double>(kScratchFrames)));
        FillStreams(frames);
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
        if (Heard(*voice))
            MixVoice(*voice, voice->m_state.load(std::memory_order_relaxed) == AudioVoice::State::Playing, out, frames);
    }
    m_renderedFrames += static_cast<std::uint64_t>(frames);
}

bool AudioEngine::Heard(const AudioVoice& voice) {
    // A paused voice is heard until its fade out ends.
    const AudioVoice::State state = voice.m_state.load(std::memory_order_relaxed);
    return state == AudioVoice::State::Playing || (state == AudioVoice::State::Paused && voice.m_fade.Gain() > 0.0f);
}

void AudioEngine::MixVoice(AudioVoice& voice, bool playing, float* out, int frames) {
    if (!voice.m_bound) return;  // waits for its clip, silent and in place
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
    MixEnd end = MixEnd::ClipEnded;
    if (voice.m_stream) {
        bool dry = false;
        end = MixStream(*voice.m_stream, voice.FramesAtPitch(), voice.m_position, voice.m_loop, voice.m_fade, !playing,
                        out, frames, dry);
        if (dry) m_underruns.fetch_add(1, std::memory_order_relaxed);
    } else if (const AudioClip::SampleBuffer* buffer = voice.m_buffer.get()) {
        end = MixRun(buffer->data(), buffer->size() / kAudioChannels, voice.m_position, voice.m_loop, voice.m_fade,
                     !playing, out, frames);
    }
    if (end == MixEnd::ClipEnded) {
        voice.m_position = 0;
        voice.m_fade.Snap(0.0f);
        voice.SetState(AudioVoice::State::Idle);
    }
}

void AudioEngine::MixTail(AudioVoice& voice, float* out, int frames) {
    AudioVoice::Tail& tail = voice.m_tail;
    if (!tail.data || MixRun(tail.data, tail.frames, tail.position, tail.loop, tail.fade, /*untilSilent=*/true, out,
                             frames) != MixEnd::Frames)
        tail.fading = false;
}

}  // namespace quodra
