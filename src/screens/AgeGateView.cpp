/*
 * Collects keypad digits into a year, judges it after a short pause and reports the verdict at the
 * end of a chain: routine, verdict timeline, close animation, then OnAccessVerified.
 * m_validationRoutine doubles as the lock of that chain: while it is set, keys, backspace and rest
 * updates are ignored, and ClearInput releases it. The overlay can break the chain through
 * StopValidation until m_closingWithVerdict is set. While the gate is open, Update polls the rest,
 * and the screen changes only when the seconds left do.
 */
#include "screens/AgeGateView.h"

#include "localization/LocalizeExtensions.h"
#include "platform/app/SystemClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "screens/AgeGateRest.h"
#include "screens/NumberKeypad.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"

#include <charconv>
#include <ctime>
#include <string_view>
#include <utility>

namespace quodra {
namespace {

void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_click");
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
}

// "m:ss", the way a countdown reads in every language the game speaks.
std::string CountdownText(std::int64_t seconds) {
    // 125 gives 125 / 60 = 2 and a rest of 5, so "2:05"; 900 gives "15:00".
    const std::int64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// The text with its first "{0}" replaced; other braces are left as they are.
std::string WithValue(std::string text, std::string_view value) {
    if (const std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

}  // namespace

void AgeGateView::Awake() {
    BasePopup::Awake();
    // ClearInput puts this colour back after a verdict has tinted the label, so it has to be read
    // while the label is still untinted.
    if (m_inputLabel) m_labelInitialColor = m_inputLabel->GetColor();
    else Log::Warning("AgeGate popup '" + Name() + "' has no input label; the typed year does not show");
    UpdateYearRange();
}

void AgeGateView::OnEnable() {
    BasePopup::OnEnable();
    if (m_keypad) m_keypad->OnNumberTyped.Subscribe(this, &AgeGateView::OnKeypadNumberTyped);
}

void AgeGateView::OnDisable() {
    if (m_keypad) m_keypad->OnNumberTyped.Unsubscribe(this, &AgeGateView::OnKeypadNumberTyped);
    BasePopup::OnDisable();
}

void AgeGateView::Open(std::any parameters) {
    // The argument is moved into the base, so the request is read from m_parameters afterwards.
    BasePopup::Open(std::move(parameters));
    UpdateYearRange();
    // Has to come before UpdateRest(true), which returns early while Validating(): an id left set
    // would keep both panels as they were.
    ClearInput();
    if (const auto* request = std::any_cast<AccessRequest>(&m_parameters))
        m_accessRequest = *request;
    else
        Log::Warning("AgeGate popup requires access request.");
    // The first frame drawn already shows the keys or the countdown.
    UpdateRest(true);
    OpenAnimated(nullptr);
}

void AgeGateView::UpdateYearRange() {
    // The local calendar of the C library is the Gregorian one, whatever the device's
    // language: the placeholder asks for the year in that calendar too.
    const std::tm now = SystemClock::LocalNow();
    // tm_year counts from 1900. In 2026, ages 100 and 18 give 1926 to 2008: the larger age sets
    // the earlier year.
    const int year = now.tm_year + 1900;
    m_minYear = year - m_maximumAge;
    m_maxYear = year - m_minimumAge;
    if (m_minYear > m_maxYear) {
        Log::Warning("[AgeGate] The accepted years of birth run from " + std::to_string(m_minYear) + " to " +
                     std::to_string(m_maxYear) + " (ages " + std::to_string(m_maximumAge) + " and " +
                     std::to_string(m_minimumAge) + "); they are swapped");
        std::swap(m_minYear, m_maxYear);
    }
}

void AgeGateView::ClearInput() {
    m_input.clear();
    if (m_backspaceButton) m_backspaceButton->SetActive(false);
    if (Text* label = m_inputLabel.Get()) {
        SetInputFontSize(kPlaceholderFontSize);
        label->SetColor(m_labelInitialColor);
        label->SetText(Localize(kPlaceholderKey));
    }
    // Only forgets the id, which unlocks the keys; stopping a routine that still runs is the part
    // of StopValidation.
    m_validationRoutine = {};
    m_closingWithVerdict = false;
}

void AgeGateView::SetInputFontSize(int size) {
    Text* label = m_inputLabel.Get();
    // The given size is the upper limit of the best fit; the style's own minSize stays the lower
    // one.
    if (label) label->SetBestFit(true, label->Style().minSize, size);
}

void AgeGateView::OnKeypadNumberTyped(int number) {
    if (Validating()) return;
    Click();
    if (m_input.size() < kYearDigits) {
        m_input += std::to_string(number);
        SetInputFontSize(kDigitsFontSize);
        if (m_inputLabel) m_inputLabel->SetText(m_input);
        if (m_backspaceButton) m_backspaceButton->SetActive(true);
    }
    // One to three digits stop here. Typing 1, 9, 8, 5 brings the size to 4, the text parses as
    // 1985 and the validation starts.
    if (m_input.size() < kYearDigits) return;
    int year = 0;
    const auto [end, error] = std::from_chars(m_input.data(), m_input.data() + m_input.size(), year);
    if (error != std::errc() || end != m_input.data() + m_input.size()) return;
    if (m_backspaceButton) m_backspaceButton->SetActive(false);
    m_validationRoutine = StartRoutine(ValidationRoutine(year));
}

void AgeGateView::OnBackspaceButtonClicked() {
    if (Validating()) return;  // hidden meanwhile; a tap already on its way stays silent
    Click();
    if (m_input.empty()) return;
    m_input.pop_back();
    // Deleting the last digit goes back to the waiting state: placeholder, its font size, no
    // backspace.
    if (m_input.empty()) {
        ClearInput();
        return;
    }
    if (m_inputLabel) m_inputLabel->SetText(m_input);
}

Routine AgeGateView::ValidationRoutine(int year) {
    co_await WaitRealSeconds(kValidationPause);
    // Both ends count: with 1926 to 2008, the year 2008 is granted and 2009 refused.
    const bool granted = m_minYear <= year && year <= m_maxYear;
    // Counted as it is judged: closing the gate afterwards does not take a refusal back.
    AgeGateRest::RecordVerdict(granted);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySound(granted ? "fx_access_granted" : "fx_access_refused");
    if (HapticManager* haptics = HapticManager::Instance()) {
        if (granted) haptics->HapticSuccess();
        else haptics->HapticFailure();
    }
    // The routine has nothing left to do after this call; the callbacks carry on, and the keys
    // stay locked because the id is kept until ClearInput. m_closingWithVerdict is set before the
    // close begins, so a tap on the overlay during it cannot withdraw the answer.
    AnimateAccess(granted, [this, granted] {
        m_closingWithVerdict = true;
        CloseAnimated([this, granted] {
            OnAccessVerified.Raise(m_accessRequest.value_or(AccessRequest("", "")), granted);
        });
    });
}

void AgeGateView::AnimateAccess(bool granted, std::function<void()> onComplete) {
    Text* label = m_inputLabel.Get();
    // With no label there is nothing to animate, but the callback still has to run, or the gate
    // would neither close nor answer.
    if (!label) {
        onComplete();
        return;
    }
    // The tween's functions hold a Ref and test it, because the label may be gone by the time they
    // run.
    const Ref<Text> text(label);
    Tween colour = Tween::To(
        label, [text] { return text ? text->GetColor() : Color::Clear(); },
        [text](Color color) {
            if (text) text->SetColor(color);
        },
        granted ? m_grantedColor : m_refusedColor, kVerdictSeconds);
    // Three pulses of 0.25 s, each starting again at 0.8, take 0.75 s; the colour, joined to them,
    // is reached after the first.
    Tween pulse = Tween::Scale(label->GetTransform(), 1.0f, kVerdictSeconds)
                      .From(kVerdictPulseScale)
                      .SetLoops(kVerdictPulses, LoopType::Restart);
    m_verdict = Tween::Timeline(this);
    m_verdict.Append(colour).Join(pulse).SetClock(TweenClock::Real).OnComplete(std::move(onComplete));
}

void AgeGateView::StopValidation() {
    // Killing the timeline without completing it keeps its callback from closing the gate with an
    // answer. The pulse can stop below full size, hence the scale reset; the colour is put back by
    // ClearInput.
    if (!Validating()) return;
    StopRoutine(m_validationRoutine);
    m_verdict.Kill(false);
    if (m_inputLabel) m_inputLabel->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void AgeGateView::OnOverlayClicked() {
    // Once the gate closes with its verdict, the answer stands.
    if (m_closingWithVerdict) return;
    // Where a tap on the overlay does not close the gate, the validation has to run on.
    if (m_overlayShouldClose) StopValidation();
    BasePopup::OnOverlayClicked();
}

void AgeGateView::Update() {
    BasePopup::Update();
    if (m_bOpened) UpdateRest(false);
}

void AgeGateView::UpdateRest(bool force) {
    // A rest that starts with this verdict shows at the next open, not over the verdict.
    if (Validating()) return;
    const std::int64_t left = AgeGateRest::SecondsLeft();
    // The value is in whole seconds, so the calls made each frame get past this about once a
    // second during a rest. When it drops to 0, the panels swap and the keys return.
    if (left == m_shownSecondsLeft && !force) return;
    m_shownSecondsLeft = left;
    const bool resting = left > 0;
    if (resting != m_resting || force) {
        m_resting = resting;
        if (m_entryPanel) m_entryPanel->SetActive(!resting);
        if (m_restPanel) m_restPanel->SetActive(resting);
    }
    if (resting && m_restLabel) m_restLabel->SetText(WithValue(Localize(kRestKey), CountdownText(left)));
}

void AgeGateView::CloseComplete() {
    BasePopup::CloseComplete();
    // Also releases the validation lock, which is still set after a verdict or a stopped
    // validation.
    ClearInput();
}

}  // namespace quodra
