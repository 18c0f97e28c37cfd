// Draws the eye to a button with a periodic bounce of its scale: rest, grow, shrink
// back, rest again. A bounce is skipped each time the button on the object is found not
// interactable. Runs on real time (UI timing: it goes on while the game is paused)
// while the component is active.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/tween/Tween.h"

namespace quodra {

class UIBouncingScale : public Component {
public:
    UIBouncingScale() = default;
    UIBouncingScale(float bounceAmplitude, float bounceTime, float idleTime)
        : m_bounceAmplitude(bounceAmplitude), m_bounceTime(bounceTime), m_idleTime(idleTime) {}

    // Configuration: the scale at the top of a bounce, times the start scale; seconds of
    // one bounce (half up, half down); seconds of rest before each bounce.
    float m_bounceAmplitude = 1.1f;
    float m_bounceTime = 0.5f;
    float m_idleTime = 0.5f;

    // The local scale the object had when the component was created.
    Vector3 StartScale() const { return m_startScale; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Bounce();

    Vector3 m_startScale = Vector3::One();
    RoutineId m_routine;
    Tween m_scaleTween;
};

}  // namespace quodra
