// The framework's settings popup: a PopUp whose content may hold sound and haptics
// switches, a support button and a consent button. This popup keeps both switches and
// the consent button hidden, and shows the support button only when a support address
// is configured.
//
// Children it looks for: "Content/SoundToggle", "Content/HapticsToggle" (each with a
// ToggleButton at or below it), "Content/SupportButton", "Content/ConsentButton".
#pragma once

#include "platform/core/Ref.h"
#include "services/PopUp.h"

#include <string>

namespace quodra {

class ToggleButton;

class SettingsPopUp : public PopUp {
public:
    SettingsPopUp() = default;
    explicit SettingsPopUp(std::string supportURL) : m_supportURL(std::move(supportURL)) {}

    // Whether the switches are shown; both are turned off when the popup is created.
    bool m_hasSoundButton = true;
    bool m_hasHapticsButton = true;
    // Configuration: the address the support button opens; none by default.
    std::string m_supportURL;

    // Handlers of the support and consent buttons.
    void OnContactSupportClicked();
    void OnRemoveConsentClicked();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The switches stay hidden, so there is nothing for them to change.
    void OnSoundToggleChanged(bool) {}
    void OnHapticsToggleChanged(bool) {}

    Ref<ToggleButton> m_soundToggle;
    Ref<ToggleButton> m_hapticsToggle;
};

}  // namespace quodra
