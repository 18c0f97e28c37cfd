// A hint shown over the scene that fades in and out through a CanvasGroup on its object
// (one is added if the object has none), on real time. Hidden, it is inactive.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace quodra {

class CanvasGroup;

class InstructionSign : public Component {
public:
    explicit InstructionSign(float fadeTime = 0.25f) : m_fadeTime(fadeTime) {}

    // Configuration: seconds of each fade.
    float m_fadeTime = 0.25f;

    // Activates the object and fades it in (OutCubic), from wherever a fade left it.
    void Show();
    // Fades it out (InCubic), then deactivates the object.
    void Hide();

protected:
    void Awake() override;

private:
    CanvasGroup& Group();
    void FadeTo(float alpha, Ease ease, bool deactivateAtEnd);

    Ref<CanvasGroup> m_group;
    Tween m_fade;
};

}  // namespace quodra
