/*
 * Routes taps on the overlay to the popup through an OverlayClickRelay on the overlay's object. A
 * tap then either closes the popup or shakes its panel, with haptic feedback when a provider is
 * found.
 */
#include "frame/BasePopup.h"

#include "base/IHapticFeedback.h"
#include "frame/OverlayClickRelay.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

namespace quodra {

void BasePopup::Awake() {
    BaseView::Awake();
    RectTransform* overlay = m_overlay.Get();
    if (!overlay) {
        Log::Warning("Popup '" + m_viewId + "' has no overlay; taps beside it do nothing");
        return;
    }
    GameObject& object = overlay->GetGameObject();
    // A relay already bound to this popup is reused, since a second one would report each tap
    // twice. One bound to another popup does not count.
    for (OverlayClickRelay* relay : object.GetComponents<OverlayClickRelay>())
        if (relay->Popup() == this) return;
    object.AddComponent<OverlayClickRelay>(*this);
}

void BasePopup::OnOverlayClicked() {
    if (m_overlayShouldClose) {
        if (IHapticFeedback* haptics = IHapticFeedback::Find()) haptics->HapticSelection();
        CloseAnimated(nullptr);
    } else {
        OverlayClickFeedback();
    }
}

void BasePopup::OverlayClickFeedback() {
    if (IHapticFeedback* haptics = IHapticFeedback::Find()) haptics->HapticWarning();
    RectTransform* container = m_popupContainer.Get();
    if (!container) {
        Log::Warning("Popup '" + m_viewId + "' has no popup container to shake");
        return;
    }
    // A shake still running would move the panel while the new one reads its start, and
    // the new one would then end off the resting place.
    m_shake.Kill();
    // The resting place is the anchored origin: a panel stopped at (4, -3) goes back to (0, 0)
    // before the new shake starts.
    container->SetAnchoredPosition({0.0f, 0.0f});
    m_shake = Tween::ShakePosition(container->GetTransform(), 0.5f,
                                   {.strength = ShakeSettings::Flat(10.0f), .vibrato = 20, .randomness = 90.0f})
                  .SetEase(Ease::InOutBack);
}

}  // namespace quodra
