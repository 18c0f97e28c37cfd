/*
 * Turns pointer events into a pressed look and a click. Presses and releases go through
 * SetPressed, which changes the display scale, while a click raises OnClick without consulting the
 * pressed state.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <string>

namespace quodra {

void Button::SetInteractable(bool interactable) {
    m_interactable = interactable;
    // Switching off in mid-press restores the full scale at once, without waiting for the pointer
    // to lift.
    if (!interactable) SetPressed(false);
}

bool Button::IsInteractable() const { return m_interactable && CanvasGroup::StateOf(GetGameObject()).interactable; }

void Button::SetPressedScale(float scale) {
    // The negated range check also refuses NaN, which fails both comparisons.
    if (!(scale >= 0.0f && scale <= 1.0f)) {
        Log::Warning("Button '" + Name() + "': pressed scale " + NumberText(scale) + " is outside 0-1; ignored");
        return;
    }
    m_pressedScale = scale;
    // SetPressed applies the scale only when the state changes, so a press under way needs it
    // here.
    if (m_pressed) RectTransform::Of(GetGameObject()).SetDisplayScale(scale);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) SetPressed(true);
}

void Button::OnPointerUp(const PointerEventData&) { SetPressed(false); }

void Button::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) OnClick.Raise();
}

void Button::OnDisable() { SetPressed(false); }

void Button::SetPressed(bool pressed) {
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    RectTransform::Of(GetGameObject()).SetDisplayScale(pressed ? m_pressedScale : 1.0f);
}

}  // namespace quodra
