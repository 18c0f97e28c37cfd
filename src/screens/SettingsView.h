// The settings screen (view "settings"), reached from the home screen through the
// parental gate: three switches for music, sound effects and vibration, kept by the
// settings facade, the terms of use and privacy policy in the browser, a support mail
// carrying the device's technical lines, and the way back home.
//
// An address that nothing on the device could open (no browser, no mail program) is
// shown in a popup instead, for a grown-up to read or copy: the web address itself, or
// the support address for the mail. From the back button's tap until the next open its
// buttons do nothing, and an answer for an earlier visit shows no popup.
#pragma once

#include "frame/BaseView.h"
#include "platform/core/Ref.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>

namespace quodra {

class AddressPopup;
class SpriteSet;
class ToggleSwitch;
struct UrlOpenResult;

class SettingsView : public BaseView {
public:
    static constexpr const char* kViewId = "settings";
    static constexpr const char* kToggleSound = "fx_toggle";
    static constexpr const char* kSubjectKey = "contact.subject";
    static constexpr const char* kBodyFormatKey = "contact.body.format";

    // Configuration.
    Ref<ToggleSwitch> m_musicToggle;
    Ref<ToggleSwitch> m_soundsToggle;
    Ref<ToggleSwitch> m_hapticsToggle;
    Ref<AddressPopup> m_addressPopup;
    std::shared_ptr<SpriteSet> m_pictures;  // the switches' knob pictures, held while the screen lives

    // Opens with the switches set from the settings facade (without animation), each
    // switch's handler running once as it is set.
    void Open(std::any parameters) override;

    void OnBackButtonClicked();
    void OnTermsOfUseButtonClicked();
    void OnPrivacyPolicyButtonClicked();
    void OnContactButtonClicked();

    // The support mail as the contact button opens it, in the current language.
    static std::string ContactMailtoLink();
    bool Busy() const { return m_closing; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMusicToggleChanged(bool selected);
    void OnSoundsToggleChanged(bool selected);
    void OnHapticsToggleChanged(bool selected);
    // Opens url; when it cannot be opened and the screen is still on this visit, shows
    // `shown` in the popup.
    void OpenLink(const std::string& url, const std::string& shown);

    bool m_closing = false;
    std::uint64_t m_openCount = 0;  // tells an answer for an earlier visit from one for this
};

}  // namespace quodra
