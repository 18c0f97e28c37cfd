// A tappable UI element: raises OnClick when the pointer goes down and up on it, and
// shrinks a little while pressed. Needs a graphic that is a raycast target on its object
// or below it, so the pointer can hit it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

namespace quodra {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Event<> OnClick;

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Its own switch and every canvas group above it.
    bool IsInteractable() const;

    // The draw scale while pressed (0-1, default 0.95), about the pivot.
    float PressedScale() const { return m_pressedScale; }
    void SetPressedScale(float scale);
    bool IsPressed() const { return m_pressed; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

protected:
    void OnDisable() override;

private:
    void SetPressed(bool pressed);

    bool m_interactable = true;
    bool m_pressed = false;
    float m_pressedScale = 0.95f;
};

}  // namespace quodra
