// A sliding on/off switch: a tap on it flips it, sliding the cursor and changing the
// background colour over a short animation on real time (so it still moves while the
// game's time is paused).
//
// Expects the children "Background" (Image) and "Background/Cursor" (its RectTransform
// is moved). It starts selected.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/ui/IPointerClickHandler.h"

namespace quodra {

class Image;
class RectTransform;

class ToggleButton : public Component, public IPointerClickHandler {
public:
    ToggleButton() = default;
    ToggleButton(Color colorEnabled, Color colorDisabled)
        : m_colorEnabled(colorEnabled), m_colorDisabled(colorDisabled) {}

    // Raised with the new state by every SetSelected and every tap.
    Event<bool> OnToggleChanged;

    // Configuration: the background's colour and the cursor's anchored position (canvas
    // units) when on and when off.
    Color m_colorEnabled = Color::White();
    Color m_colorDisabled = Color{0.6f, 0.6f, 0.6f, 1.0f};
    Vector2 m_selectedPosition{0.0f, 0.0f};
    Vector2 m_unselectedPosition{-122.0f, 0.0f};

    bool Selected() const { return m_selected; }
    // Shows the state at once, stopping any animation.
    void SetSelected(bool selected);
    // Flips the state with the animation.
    void Toggle();

    void OnPointerClick(const PointerEventData& event) override;

    static constexpr float AnimationSeconds = 0.15f;

protected:
    void Awake() override;

private:
    void StopAnimations();

    Ref<Image> m_background;
    Ref<RectTransform> m_cursor;
    bool m_selected = false;
};

}  // namespace quodra
