/*
 * Prepares the optional rows of the popup when it awakes: each row found by its path is shown or
 * hidden, and the two switches get subscriptions that OnDestroy takes back. A missing child just
 * skips its step.
 */
#include "services/SettingsPopUp.h"

#include "platform/app/UrlOpener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "services/ChildPath.h"
#include "services/ToggleButton.h"

namespace quodra {

void SettingsPopUp::Awake() {
    // The base finds the animator and labels that the inherited setters and animations rely on.
    PopUp::Awake();
    // Overwrites the true defaults and anything set before Awake, so both switch rows below are
    // deactivated.
    m_hasSoundButton = false;
    m_hasHapticsButton = false;
    const Transform& root = GetTransform();
    if (Transform* sound = ChildPath::Find(root, "Content/SoundToggle")) {
        m_soundToggle = sound->GetGameObject().GetComponentInChildren<ToggleButton>(true);
        if (m_soundToggle) m_soundToggle->OnToggleChanged.Subscribe(this, &SettingsPopUp::OnSoundToggleChanged);
        sound->GetGameObject().SetActive(m_hasSoundButton);
    }
    if (Transform* haptics = ChildPath::Find(root, "Content/HapticsToggle")) {
        m_hapticsToggle = haptics->GetGameObject().GetComponentInChildren<ToggleButton>(true);
        if (m_hapticsToggle)
            m_hapticsToggle->OnToggleChanged.Subscribe(this, &SettingsPopUp::OnHapticsToggleChanged);
        haptics->GetGameObject().SetActive(m_hasHapticsButton);
    }
    // Decided once, here: an address assigned after Awake does not change whether the button
    // shows.
    if (Transform* support = ChildPath::Find(root, "Content/SupportButton"))
        support->GetGameObject().SetActive(!m_supportURL.empty());
    if (Transform* consent = ChildPath::Find(root, "Content/ConsentButton")) consent->GetGameObject().SetActive(false);
}

void SettingsPopUp::OnDestroy() {
    // The subscriptions were made with this object's pointer, so they have to go before the object
    // does.
    if (m_soundToggle) m_soundToggle->OnToggleChanged.Unsubscribe(this, &SettingsPopUp::OnSoundToggleChanged);
    if (m_hapticsToggle) m_hapticsToggle->OnToggleChanged.Unsubscribe(this, &SettingsPopUp::OnHapticsToggleChanged);
}

void SettingsPopUp::OnContactSupportClicked() {
    if (m_supportURL.empty()) {
        Log::Warning("[SettingsPopUp] '" + Name() + "' has no support address to open");
        return;
    }
    UrlOpener::Open(m_supportURL);
}

void SettingsPopUp::OnRemoveConsentClicked() { Log::Warning("Consent removal not implemented"); }

}  // namespace quodra
