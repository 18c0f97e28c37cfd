// A voice: plays one clip at a time, at its own volume and pitch, into an output group of
// a mixer (or straight to the device when it has none). Music and effects are voices
// alike. A voice is idle, playing or paused; a paused voice is not playing.
//
// Playing allocates nothing once the clip's samples at the voice's pitch exist: they are
// made when the pitch is first set (see AudioClip::Samples) and kept by the clip. A voice
// on a streamed clip has a stream of its own (AudioStream), made when it gets the clip.
// Main thread only; the mix reads the voice's state under the engine's mutex.
//
// A clip that is still decoding (AudioClip::LoadAsync): a looping voice asked to play it
// waits, counting as playing, and starts from the clip's start as soon as the clip is
// ready (the frame step after), with the volume, pitch and state it has by then (a stop
// meanwhile means it never starts). A voice that does not loop skips the play, with a
// line in the log naming it: a sound heard late is worse than none.
//
// Nothing cuts the wave (see GainFade): a pause fades the voice out before it holds its
// place, a resume fades it back in, a volume or group change slides. A stop, a new clip or
// a play from the start takes effect at once for everything the voice reports, and the
// sound it was making fades out on its own over AudioEngine::FadeFrames (a third such jump
// within one fade cuts the oldest fade short). A play from silence starts at full gain,
// keeping the clip's attack. A pitch change carries on from the same point of the clip;
// on a streamed clip it restarts the stream there, so with a real-time device a block or
// two may be silent.
#pragma once

#include "platform/audio/GainFade.h"
#include "platform/core/Component.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quodra {

class AudioClip;
class AudioStream;
class MixerGroup;

class AudioVoice : public Component {
public:
    AudioVoice();
    ~AudioVoice() override;

    // Changing the clip stops the voice.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }

    // Linear, 0-1 (clamped: a voice never amplifies; a group above 0 dB does). A playing
    // voice slides to it over AudioEngine::FadeFrames.
    void SetVolume(float volume);
    float Volume() const { return m_volume; }

    // Speed and pitch ratio, MinPitch-MaxPitch (clamped); 1 plays the clip as recorded.
    // A playing voice carries on from the same point of the clip.
    static constexpr float MinPitch = 0.25f;
    static constexpr float MaxPitch = 4.0f;
    void SetPitch(float pitch);
    float Pitch() const { return m_pitch; }

    void SetLoop(bool loop);
    bool Loop() const { return m_loop; }

    // The group whose gain (with its parents') scales this voice; null: no group.
    void SetOutput(std::shared_ptr<MixerGroup> group);
    const std::shared_ptr<MixerGroup>& Output() const { return m_output; }

    // Starts playing when the component is enabled (off by default).
    bool m_playOnEnable = false;

    // From the start of the clip, also when already playing or paused. Without a clip
    // the voice stays idle; a voice that is not active and enabled logs a warning. A clip
    // still decoding: see above.
    void Play();
    // Idle, back at the start.
    void Stop();
    // A playing voice fades out, then keeps its place where the fade ended (Time() moves
    // on by up to AudioEngine::FadeFrames); others are left as they are.
    void Pause();
    // A paused voice fades back in from the place it keeps; others are left as they are.
    void Resume();

    bool IsPlaying() const { return m_state.load(std::memory_order_acquire) == State::Playing; }
    bool IsPaused() const { return m_state.load(std::memory_order_acquire) == State::Paused; }
    // Playing or paused, silent until its clip has decoded.
    bool WaitsForClip() const { return !m_bound && !IsIdle(); }

    // Seconds into the clip (as recorded, whatever the pitch).
    double Time() const;

    // Volume times the gains of the output group and its parents: the gain the mix applies
    // to a playing voice, once it has faded there.
    float EffectiveGain() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioEngine;
    enum class State : std::uint8_t { Idle, Playing, Paused };
    using Samples = std::vector<std::int16_t>;

    // What a voice was playing when it jumped away from it while heard, fading out.
    struct Tail {
        std::shared_ptr<const Samples> buffer;  // a clip's samples: kept after the fade, the mix never frees
        const std::int16_t* data = nullptr;     // buffer's, or the voice's copy of its stream's next frames
        std::size_t frames = 0;
        std::size_t position = 0;
        bool loop = false;
        bool fading = false;
        GainFade fade;
    };

    // What the voice plays its clip from at its pitch; made outside the engine's mutex.
    struct Source {
        std::shared_ptr<const Samples> buffer;
        std::shared_ptr<AudioStream> stream;
        bool bound = true;  // false while the clip decodes
    };
    Source MakeSource(const std::shared_ptr<AudioClip>& clip);
    // Puts source in place; the one it replaces goes back in source, to be let go after
    // the lock. Callers hold the engine's mutex.
    void SwapSourceLocked(Source& source);
    // Once the clip has decoded: the voice gets its source, and a waiting voice starts.
    void BindIfDecoded();

    bool IsIdle() const { return m_state.load(std::memory_order_acquire) == State::Idle; }
    void SetState(State state) { m_state.store(state, std::memory_order_release); }
    // Starts the sound from position (the stream too). Callers hold the engine's mutex.
    void StartLocked();
    // Hands the sound heard now over to the tail; the tail's earlier buffer goes to released,
    // to be let go after the lock. Callers hold the engine's mutex.
    void FadeOutLocked(std::shared_ptr<const Samples>& released);
    std::size_t FramesAtPitch() const;

    std::shared_ptr<AudioClip> m_clip;
    std::shared_ptr<const Samples> m_buffer;  // the whole clip at m_pitch, interleaved stereo
    std::shared_ptr<AudioStream> m_stream;    // or the voice's stream of it
    bool m_bound = true;                      // m_buffer or m_stream follow m_clip (false while it decodes)
    std::unique_ptr<std::int16_t[]> m_streamTail;  // FadeFrames frames, for a stream's fade out
    std::shared_ptr<MixerGroup> m_output;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    std::size_t m_position = 0;  // next frame of the clip at m_pitch to mix
    std::atomic<State> m_state{State::Idle};
    // Mix state, guarded by the engine's mutex.
    GainFade m_fade;      // towards the effective gain while playing, towards 0 otherwise
    bool m_snap = false;  // a play from silence: the next mix starts at the gain, without a fade
    Tail m_tail;
};

}  // namespace quodra
