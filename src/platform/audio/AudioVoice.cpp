#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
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

void AudioVoice::SetClip(std::shared_ptr<AudioClip> clip) {
    std::shared_ptr<const std::vector<float>> buffer = clip ? clip->Samples(m_pitch) : nullptr;
    std::shared_ptr<const std::vector<float>> released;
    {
        std::lock_guard lock(AudioEngine::Get().Mutex());
        FadeOutLocked(released);
        SetState(State::Idle);
        m_position = 0;
        std::swap(m_clip, clip);
        std::swap(m_buffer, buffer);
    }
    // The old clip and samples go here, outside the mix's lock.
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
    if (!(pitch > 0.0f) || std::isinf(pitch)) {
        Log::Warning("[Audio] Pitch " + std::to_string(pitch) + " of the voice on " + Name() +
                     " is not a positive number; kept at " + std::to_string(m_pitch));
        return;
    }
    pitch = std::clamp(pitch, MinPitch, MaxPitch);
    if (pitch == m_pitch) return;
    std::shared_ptr<const std::vector<float>> buffer = m_clip ? m_clip->Samples(pitch) : nullptr;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    // The same point of the clip lies at a position scaled by the ratio of the pitches.
    const double position = static_cast<double>(m_position) * m_pitch / pitch;
    const std::size_t frames = buffer ? buffer->size() / AudioEngine::Channels : 0;
    m_position = std::min(static_cast<std::size_t>(position), frames);
    m_pitch = pitch;
    std::swap(m_buffer, buffer);
}

void AudioVoice::SetLoop(bool loop) {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    m_loop = loop;
}

void AudioVoice::SetOutput(std::shared_ptr<MixerGroup> group) {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    std::swap(m_output, group);
}

void AudioVoice::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("[Audio] The voice on " + Name() + " is not active and enabled; it cannot play");
        return;
    }
    std::shared_ptr<const std::vector<float>> released;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    FadeOutLocked(released);
    m_position = 0;
    m_snap = true;
    SetState(m_buffer && !m_buffer->empty() ? State::Playing : State::Idle);
}

void AudioVoice::Stop() {
    std::shared_ptr<const std::vector<float>> released;
    std::lock_guard lock(AudioEngine::Get().Mutex());
    FadeOutLocked(released);
    m_position = 0;
    SetState(State::Idle);
}

void AudioVoice::FadeOutLocked(std::shared_ptr<const std::vector<float>>& released) {
    // Silent already (never mixed since the play, faded out, muted): nothing to fade.
    if (m_fade.Gain() > 0.0f && m_buffer) {
        released = std::move(m_tail.buffer);
        m_tail.buffer = m_buffer;
        m_tail.position = m_position;
        m_tail.loop = m_loop;
        m_tail.fading = true;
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
    std::lock_guard lock(AudioEngine::Get().Mutex());
    if (m_state.load(std::memory_order_relaxed) == State::Paused) SetState(State::Playing);
}

double AudioVoice::Time() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    return static_cast<double>(m_position) * m_pitch / AudioEngine::SampleRate;
}

float AudioVoice::EffectiveGain() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    return m_output ? m_volume * m_output->GainLocked() : m_volume;
}

}  // namespace quodra
