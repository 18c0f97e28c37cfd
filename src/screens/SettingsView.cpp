/*
 * Keeps three switches in step with the stored settings and opens outside links, with a popup as
 * the fallback. Open writes the stored values into the switches; their change event runs the
 * handlers here, which give feedback and store the value, and a tap on a switch takes the same
 * path. The button handlers return early while m_closing is set. OpenLink tags each request with
 * m_openCount, so its answer can be matched to the visit that asked.
 */
#include "screens/SettingsView.h"

#include "frame/UIManager.h"
#include "localization/LocalizeExtensions.h"
#include "platform/app/UrlOpener.h"
#include "screens/AddressPopup.h"
#include "screens/Constants.h"
#include "screens/ContactMail.h"
#include "screens/ToggleSwitch.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"
#include "storage/Settings.h"

#include <utility>

namespace quodra {
namespace {

// The sound and haptic services are looked up at each use and skipped when absent, so the settings
// still change without them.
void PlaySettingsSound(const char* id) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(id);
}

void ToggleFeedback() {
    PlaySettingsSound(SettingsView::kToggleSound);
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticLightImpact();
}

void ButtonFeedback() {
    PlaySettingsSound("fx_click");
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
}

}  // namespace

void SettingsView::OnEnable() {
    BaseView::OnEnable();
    if (m_musicToggle) m_musicToggle->OnToggleChanged.Subscribe(this, &SettingsView::OnMusicToggleChanged);
    if (m_soundsToggle) m_soundsToggle->OnToggleChanged.Subscribe(this, &SettingsView::OnSoundsToggleChanged);
    if (m_hapticsToggle) m_hapticsToggle->OnToggleChanged.Subscribe(this, &SettingsView::OnHapticsToggleChanged);
}

// Mirrors OnEnable in reverse, with the base class last. Each subscription made there needs its
// counterpart here, or enabling the screen again would add the handler a second time.
void SettingsView::OnDisable() {
    if (m_musicToggle) m_musicToggle->OnToggleChanged.Unsubscribe(this, &SettingsView::OnMusicToggleChanged);
    if (m_soundsToggle) m_soundsToggle->OnToggleChanged.Unsubscribe(this, &SettingsView::OnSoundsToggleChanged);
    if (m_hapticsToggle) m_hapticsToggle->OnToggleChanged.Unsubscribe(this, &SettingsView::OnHapticsToggleChanged);
    BaseView::OnDisable();
}

void SettingsView::Open(std::any parameters) {
    // Activates the view first, so that the switches' handlers below are subscribed.
    BaseView::Open(std::move(parameters));
    m_closing = false;
    // Links opened during an earlier visit carry a smaller number, which is how their late answers
    // are recognised.
    ++m_openCount;
    if (m_addressPopup) m_addressPopup->Hide();
    // SetSelected raises its event even for an unchanged value, so each of these calls runs the
    // handler, which stores back the value just read.
    if (m_musicToggle) m_musicToggle->SetSelected(Settings::Music(), false);
    if (m_soundsToggle) m_soundsToggle->SetSelected(Settings::Sound(), false);
    if (m_hapticsToggle) m_hapticsToggle->SetSelected(Settings::Haptics(), false);
    OpenAnimated(nullptr);
}

void SettingsView::OnMusicToggleChanged(bool selected) {
    ToggleFeedback();
    Settings::SetMusic(selected);
}

void SettingsView::OnSoundsToggleChanged(bool selected) {
    ToggleFeedback();
    Settings::SetSound(selected);
}

void SettingsView::OnHapticsToggleChanged(bool selected) {
    ToggleFeedback();
    Settings::SetHaptics(selected);
}

void SettingsView::OnBackButtonClicked() {
    if (m_closing) return;
    // Set before the closing animation starts, so a second tap cannot start another close. It
    // stays set until the next Open.
    m_closing = true;
    ButtonFeedback();
    CloseAnimated([] {
        if (UIManager* views = UIManager::Instance()) views->OpenView("menu");
    });
}

void SettingsView::OnTermsOfUseButtonClicked() {
    if (m_closing) return;
    ButtonFeedback();
    const std::string url(Constants::TermsOfUseURL());
    OpenLink(url, url);
}

void SettingsView::OnPrivacyPolicyButtonClicked() {
    if (m_closing) return;
    ButtonFeedback();
    const std::string url(Constants::PrivacyPolicyURL());
    OpenLink(url, url);
}

void SettingsView::OnContactButtonClicked() {
    if (m_closing) return;
    ButtonFeedback();
    // The whole link would show its escaped body; the address is what a grown-up can use.
    OpenLink(ContactMailtoLink(), std::string(Constants::ContactEmailAddress()));
}

std::string SettingsView::ContactMailtoLink() {
    return ContactMail::MailtoLink(Constants::ContactEmailAddress(), Localize(kSubjectKey), Localize(kBodyFormatKey),
                                   ContactMail::GetTechnicalInformations(ContactMail::CurrentFacts()));
}

void SettingsView::OpenLink(const std::string& url, const std::string& shown) {
    // The answer may come after the screen is gone, closed or reopened, so the callback tests self
    // before reading any member through it. A link opened on visit 3 that fails once m_openCount
    // is 4 shows nothing.
    Ref<SettingsView> self(this);
    const std::uint64_t visit = m_openCount;
    UrlOpener::Open(url, [self, visit, shown](const UrlOpenResult& result) {
        if (result.opened || !self || !self->IsOpened() || self->m_closing || self->m_openCount != visit) return;
        if (self->m_addressPopup) self->m_addressPopup->Show(shown);
    });
}

}  // namespace quodra
