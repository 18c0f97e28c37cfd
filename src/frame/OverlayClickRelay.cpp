/*
 * Forwards clicks to the popup through a Ref that is read at each click, not cached.
 */
#include "frame/OverlayClickRelay.h"

#include "frame/BasePopup.h"

namespace quodra {

OverlayClickRelay::OverlayClickRelay(BasePopup& popup) : m_popup(&popup) {}

void OverlayClickRelay::OnPointerClick(const PointerEventData&) {
    if (BasePopup* popup = m_popup.Get()) popup->OnOverlayClicked();
}

}  // namespace quodra
