/*
 * Controls a voice from the main thread while the mix reads its state under the engine's mutex. A
 * clip is turned into a source, a whole buffer or a stream, before the lock is taken; the source
 * is swapped in under the lock, and what it replaces is let go afterwards. A jump calls
 * FadeOutLocked first, while the old source and position are still in place, and only then resets
 * them. After a stream restart AudioStreamer is woken, once the engine's mutex is released.
 */
#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioStreamer.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace quodra {

AudioVoice::AudioVoice() { AudioEngine::Get().Register(*this); }

AudioVoice::~AudioVoice() { AudioEngine::Get().Unregister(*this); }

void AudioVoice::Awake() { AudioEngine::Get().InstallOn(GetGameObject().GetRuntime()); }

void AudioVoice::OnEnable() {
    if (m_playOnEnable) Play();
}

void AudioVoice::OnDisable() { Stop(); }

// Out of the mix at once; the memory goes at the end of the frame.
void AudioVoice::OnDestroy() { AudioEngine::Get().Unregister(*this); }

AudioVoice::Source AudioVoice::MakeSource(const std::shared_ptr<AudioClip>& clip) {
    Source source;
    if (!clip) return source;
    if (clip->IsDecoding()) {
        // Neither buffer nor stream yet: BindIfDecoded makes the real source later, at the pitch
        // set by then.
        source.bound = false;
        return source;
    }
    if (clip->Streamed()) {
        source.stream = AudioStream::Create(clip);
        // Allocated once and then reused, so a tail still reading it doesn't lose its memory to a
        // new clip.
        if (!m_streamTail)
            m_streamTail = std::make_unique<std::int16_t[]>(AudioEngine::FadeFrames * AudioEngine::Channels);
    } else {
        source.buffer = clip->Samples(m_pitch);  // null when it failed
    }
    return source;
}

void AudioVoice::SwapSourceLocked(Source& source) {
    std::swap(m_buffer, source.buffer);
    std::swap(m_stream, source.stream);
    std::swap(m_bound, source.bound);
}

std::size_t AudioVoice::FramesAtPitch() const {
    if (m_buffer) return m_buffer->size() / AudioEngine::Channels;
    return m_stream ? AudioClip::FramesAtPitch(m_stream->Clip()->Frames(), m_pitch) : 0;
}

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
    Source source = MakeSource(clip);
    std::shared_ptr<const Samples> released;
    {
        std::lock_guard lock(AudioEngine::Get().Mutex());
        FadeOutLocked(released);
        SetState(State::Idle);
        m_position = 0;
        std::swap(m_clip, clip);
        SwapSourceLocked(source);
    }
    // The old clip, samples and stream go here, outside the mix's lock.
}

void AudioVoice::BindIfDecoded() {
    if (m_bound || !m_clip || m_clip->IsDecoding()) return;
    Source source = MakeSource(m_clip);
    bool restarted = false;
    {
        std::lock_guard lock(AudioEngine::Get().Mutex());
        SwapSourceLocked(source);
        if (!IsIdle()) {
            // It waited to play: from the start (a pause meanwhile keeps it paused there).
            m_position = 0;
            if (!m_stream && !(m_buffer && !m_buffer->empty())) {
                SetState(State::Idle);  // nothing to play after all
            } else if (m_stream) {
                m_stream->RestartLocked(0, m_pitch);
                restarted = true;
            }
        }
    }
    if (restarted) AudioStreamer::Get().Wake();
}

void AudioVoice::SetVolume(float volume) {
    if (std::isnan(volume)) {
        Log::Warning("[Audio] Volume of the voice on " + Name() + " is not a number; kept at " +
                     std::to_string(m_volume));
        return;
    }
    std::lock_guard lock(AudioEngine::Get().Mutex());
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioVoice::SetPitch(float pitch) {
    // The negated comparison refuses NaN too, which the clamp below would let through.
    if (!(pitch > 0.0f) || std::isinf(pitch)) {
        Log::Warning("[Audio] Pitch " + std::to_string(pitch) + " of the voice on " + Name() +
                     " is not a positive number; kept at " + std::to_string(m_pitch));
        return;
    }
    pitch = std::clamp(pitch, MinPitch, MaxPitch);
    if (pitch == m_pitch) return;
    const bool streamed = m_stream != nullptr;
    // Fetched before the lock, as a new pitch may mean resampling the clip. A clip still decoding
    // gets no buffer here; MakeSource uses m_pitch once it is ready.
    std::shared_ptr<const Samples> buffer = m_clip && m_bound && !streamed ? m_clip->Samples(pitch) : nullptr;
    bool restarted = false;
    {
        std::lock_guard lock(AudioEngine::Get().Mutex());
        // The same point of the clip lies at a position scaled by the ratio of the pitches.
        const double position = static_cast<double>(m_position) * m_pitch / pitch;
        m_pitch = pitch;
        if (!streamed) std::swap(m_buffer, buffer);
        // From frame 48000, going from pitch 1 to 2 gives 24000. The min keeps the position within
        // the new length, and gives 0 when there is no source. m_pitch has to be set by now, as
        // FramesAtPitch reads it for a stream.
        m_position = std::min(static_cast<std::size_t>(position), FramesAtPitch());
        if (streamed && !IsIdle()) {
            m_stream->RestartLocked(m_position, pitch);
            restarted = true;
        }
    }
    if (restarted) AudioStreamer::Get().Wake();
}

void AudioVoice::SetLoop(bool loop) {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    m_loop = loop;
}

void AudioVoice::SetOutput(std::shared_ptr<MixerGroup> group) {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    // The old group leaves with the parameter, after the lock has gone.
    std::swap(m_output, group);
}

void AudioVoice::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("[Audio] The voice on " + Name() + " is not active and enabled; it cannot play");
        return;
    }
    BindIfDecoded();
    std::shared_ptr<const Samples> released;
    // An unbound voice has a clip, as MakeSource clears bound only for one, so m_clip can be
    // dereferenced here.
    if (!m_bound && !m_loop) {
        Log::Info("[Audio] " + Name() + ": the clip " + m_clip->Name() + " is still decoding; the play is skipped");
        std::lock_guard lock(AudioEngine::Get().Mutex());
        FadeOutLocked(released);
        m_position = 0;
        SetState(State::Idle);
        return;
    }
    bool restarted = false;
    {
        std::lock_guard lock(AudioEngine::Get().Mutex());
        FadeOutLocked(released);
        m_position = 0;
        // FadeOutLocked has left the gain at 0; this makes the next mix start at the gain instead
        // of fading in.
        m_snap = true;
        if (!m_bound) {
            SetState(State::Playing);  // waits for its clip
        } else if (m_stream) {
            m_stream->RestartLocked(0, m_pitch);
            restarted = true;
            SetState(State::Playing);
        } else {
            // No clip, a failed one or an empty one leaves the voice idle.
            SetState(m_buffer && !m_buffer->empty() ? State::Playing : State::Idle);
        }
    }
    if (restarted) AudioStreamer::Get().Wake();
}

void AudioVoice::Stop() {
    // Declared before the lock, so it is destroyed after it and the tail's old buffer is let go
    // with the mutex free.
    std::shared_ptr<const Samples> released;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    FadeOutLocked(released);
    m_position = 0;
    SetState(State::Idle);
}

// There is one tail, so a jump while it still fades replaces it. A second jump before the new
// sound is mixed finds the gain at 0 and leaves the tail alone.
void AudioVoice::FadeOutLocked(std::shared_ptr<const Samples>& released) {
    // Silent already (never mixed since the play, faded out, muted): nothing to fade.
    if (m_fade.Gain() > 0.0f && m_bound && (m_buffer || m_stream)) {
        released = std::move(m_tail.buffer);
        if (m_stream) {
            // The stream goes on elsewhere: the tail is a copy of what it would play next.
            std::size_t frames = AudioEngine::FadeFrames;
            // The stream runs on into the clip's next lap, which a voice that does not loop must
            // not play: 100 frames before the end, at most 100 are copied. The inner min keeps the
            // unsigned subtraction from wrapping.
            if (!m_loop) frames = std::min(frames, FramesAtPitch() - std::min(m_position, FramesAtPitch()));
            m_tail.buffer = nullptr;
            m_tail.data = m_streamTail.get();
            m_tail.frames = m_stream->CopyNext(m_streamTail.get(), frames);
            m_tail.position = 0;
            m_tail.loop = false;
        } else {
            m_tail.buffer = m_buffer;
            m_tail.data = m_buffer->data();
            m_tail.frames = m_buffer->size() / AudioEngine::Channels;
            m_tail.position = m_position;
            m_tail.loop = m_loop;
        }
        m_tail.fading = true;
        // The copy keeps the current gain, so the tail carries on from the level heard. A voice
        // already fading to 0 keeps the rest of that fade, as To ignores an unchanged target.
        m_tail.fade = m_fade;
        m_tail.fade.To(0.0f);
    }
    m_fade.Snap(0.0f);
}

void AudioVoice::Pause() {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    if (m_state.load(std::memory_order_relaxed) == State::Playing) SetState(State::Paused);
}

void AudioVoice::Resume() {
    // This may start a waiting stream, or set the voice idle if its clip has nothing to play; the
    // resume then does nothing.
    BindIfDecoded();
    std::lock_guard lock(AudioEngine::Get().Mutex());
    if (m_state.load(std::memory_order_relaxed) == State::Paused) SetState(State::Playing);
}

double AudioVoice::Time() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    // m_position counts frames at m_pitch: 24000 at pitch 2 stands for 48000 recorded frames.
    return static_cast<double>(m_position) * m_pitch / AudioEngine::SampleRate;
}

float AudioVoice::EffectiveGain() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    return m_output ? m_volume * m_output->GainLocked() : m_volume;
}

}  // namespace quodra
