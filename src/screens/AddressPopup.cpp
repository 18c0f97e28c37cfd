/*
 * Shows an address over the screen, copies it on request and hides again by switching its own
 * object on and off. Show stores the address, and a later tap on copy sends that stored text to
 * the clipboard, not the label's.
 */
#include "screens/AddressPopup.h"

#include "localization/LocalizeExtensions.h"
#include "platform/app/Clipboard.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"

namespace quodra {
namespace {

void PopupPressFeedback() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_click");
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
}

}  // namespace

void AddressPopup::Show(const std::string& address) {
    m_address = address;
    if (m_addressLabel) m_addressLabel->SetText(address);
    // Set again on every showing, since an earlier copy may have left the copied word on the
    // button.
    if (m_copyLabel) m_copyLabel->SetText(Localize(kCopyKey));
    GetGameObject().SetActive(true);
    if (RectTransform* panel = m_panel.Get()) {
        // Stops a pop left from an earlier Show, so that it cannot work against the scale set
        // next.
        m_pop.Kill();
        panel->GetTransform().SetLocalScale({0.8f, 0.8f, 1.0f});
        m_pop = Tween::Scale(panel->GetTransform(), 1.0f, kPopSeconds)
                    .SetEase(Ease::OutBack)
                    .SetClock(TweenClock::Real);
    }
}

void AddressPopup::Hide() {
    m_pop.Kill(true);
    GetGameObject().SetActive(false);
}

bool AddressPopup::Showing() const { return GetGameObject().ActiveInHierarchy(); }

void AddressPopup::OnCopyButtonClicked() {
    PopupPressFeedback();
    std::string whyNot;
    // On failure the button keeps its word, so it does not claim a copy that was not made.
    if (!Clipboard::SetText(m_address, &whyNot)) {
        Log::Warning("[Settings] The address could not be copied: " + whyNot);
        return;
    }
    if (m_copyLabel) m_copyLabel->SetText(Localize(kCopiedKey));
}

void AddressPopup::OnCloseButtonClicked() {
    PopupPressFeedback();
    Hide();
}

}  // namespace quodra
