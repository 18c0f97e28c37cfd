/*
 * Runs one endless coroutine for each enabled period, alternating a rest with two linear tweens,
 * up from the start scale and back. Awake stores that scale before the first round uses it.
 */
#include "services/UIBouncingScale.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace quodra {

void UIBouncingScale::Awake() { m_startScale = GetTransform().LocalScale(); }

void UIBouncingScale::OnEnable() { m_routine = StartRoutine(Bounce()); }

void UIBouncingScale::OnDisable() {
    StopRoutine(m_routine);
    m_routine = {};
    // A bounce cut short must not go on growing the button while it is away.
    m_scaleTween.Kill();
}

Routine UIBouncingScale::Bounce() {
    // With the defaults, 0.25 s up and 0.25 s down.
    const float half = m_bounceTime / 2.0f;
    bool bounce = true;
    for (;;) {
        // Looked at before the rest, so a change during the rest counts from the next round.
        if (const Button* button = GetComponent<Button>(); button && !button->IsInteractable()) bounce = false;
        // Also restores the size after OnDisable has cut a bounce short.
        GetTransform().SetLocalScale(m_startScale);
        co_await WaitRealSeconds(m_idleTime);
        if (bounce) {
            m_scaleTween = Tween::Scale(GetTransform(), m_startScale * m_bounceAmplitude, half)
                               .SetEase(Ease::Linear)
                               .SetClock(TweenClock::Real);
            co_await WaitRealSeconds(half);
            m_scaleTween =
                Tween::Scale(GetTransform(), m_startScale, half).SetEase(Ease::Linear).SetClock(TweenClock::Real);
            co_await WaitRealSeconds(half);
        }
        bounce = true;
    }
}

}  // namespace quodra
