// The gain the mix applies to a voice, moving to its target in a straight line over
// AudioEngine::FadeFrames frames instead of jumping, so that a stop, a pause, a resume
// or a volume or group change never cuts the wave (a cut is heard as a click). Every
// change of target starts a new line from wherever the gain is, so it arrives within one
// fade of the last change. Guarded by the engine's mutex like the rest of a voice's mix state.
#pragma once

namespace quodra {

class GainFade {
public:
    float Gain() const { return m_gain; }  // linear, as applied to the last frame mixed
    bool Settled() const { return m_framesLeft == 0; }
    int FramesLeft() const { return m_framesLeft; }

    // Heads for target from the gain now; nothing changes when that is the target already.
    void To(float target);
    // At target at once.
    void Snap(float target);

    // The gain of the next frame: one step on, exactly the target on the last one. Counted
    // back from the target, so that the steps do not add up rounding errors.
    float Next() {
        if (m_framesLeft > 0) m_gain = m_target - m_step * static_cast<float>(--m_framesLeft);
        return m_gain;
    }

private:
    float m_gain = 0.0f;
    float m_target = 0.0f;
    float m_step = 0.0f;  // per frame
    int m_framesLeft = 0;
};

}  // namespace quodra
