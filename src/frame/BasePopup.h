// A view shown over the others with a dimming overlay behind its panel. A tap on the
// overlay closes the popup (animated) or, when the popup must be answered, shakes the
// panel instead.
#pragma once

#include "frame/BaseView.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace quodra {

class RectTransform;

class BasePopup : public BaseView {
public:
    // Configuration.
    Ref<RectTransform> m_overlay;         // the dimming overlay; its taps come here
    Ref<RectTransform> m_popupContainer;  // the popup's panel, shaken by a refused tap
    bool m_overlayShouldClose = false;    // a tap on the overlay closes the popup

    // The overlay's tap.
    virtual void OnOverlayClicked();

protected:
    // The BaseView step, then the overlay is made to report its taps.
    void Awake() override;
    // Shakes the panel from its resting place: 0.5 s, 10 units, 20 offsets, eased InOutBack.
    virtual void OverlayClickFeedback();

private:
    Tween m_shake;
};

}  // namespace quodra
