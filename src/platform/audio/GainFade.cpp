/*
 * Sets up linear gain ramps of FadeFrames frames, each starting from the current gain, so a new
 * target midway causes no jump.
 */
#include "platform/audio/GainFade.h"

#include "platform/audio/AudioEngine.h"

namespace quodra {

void GainFade::To(float target) {
    if (target == m_target) return;
    // The gain is passing through the new target just now, so the ramp ends here.
    if (target == m_gain) return Snap(target);
    m_target = target;
    m_framesLeft = AudioEngine::FadeFrames;
    m_step = (target - m_gain) / static_cast<float>(AudioEngine::FadeFrames);
}

void GainFade::Snap(float target) {
    m_gain = target;
    m_target = target;
    m_step = 0.0f;
    m_framesLeft = 0;
}

}  // namespace quodra
