// Put by a popup on its dimming overlay: a tap on the overlay goes to the popup.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/IPointerClickHandler.h"

namespace quodra {

class BasePopup;

class OverlayClickRelay : public Component, public IPointerClickHandler {
public:
    explicit OverlayClickRelay(BasePopup& popup);

    BasePopup* Popup() const { return m_popup.Get(); }

    // Does nothing once the popup is gone.
    void OnPointerClick(const PointerEventData& event) override;

private:
    Ref<BasePopup> m_popup;
};

}  // namespace quodra
