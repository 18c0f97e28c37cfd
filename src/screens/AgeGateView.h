// The parental gate (view "age_gate"): a popup opened additively over the screen that
// asked, with an AccessRequest. A grown-up types a four-digit year of birth on the
// keypad; half a second later the gate judges it against the accepted years, shows the
// verdict on the typed digits, closes itself, and only then answers through
// OnAccessVerified. The screen that asked decides what a granted answer opens: the gate
// never opens another view.
//
// The accepted years come from the clock's Gregorian year at every open: born between
// kMaximumAge and kMinimumAge years ago, both included. After refused years in a row the
// keypad rests (AgeGateRest): a countdown shows in place of the year and the keys.
//
// States: closed -> open, waiting (placeholder, no backspace) -> typing (1 to 3 digits,
// backspace shown) -> validating (4th digit: keys ignored, backspace hidden, pause,
// verdict, close) -> closed, answered, input cleared. Closing through the overlay stops a
// validation on its way: no answer follows.
#pragma once

#include "frame/BasePopup.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/tween/Timeline.h"
#include "screens/AccessRequest.h"

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quodra {

class GameObject;
class NumberKeypad;
class Text;

class AgeGateView : public BasePopup {
public:
    static constexpr const char* kViewId = "age_gate";
    static constexpr const char* kPlaceholderKey = "age_gate.input.placeholder";
    static constexpr const char* kRestKey = "age_gate.rest.countdown";  // "{0}": the time left, m:ss
    static constexpr int kMaximumAge = 100;  // whole years
    static constexpr int kMinimumAge = 18;   // whole years: a grown-up
    static constexpr int kYearDigits = 4;
    static constexpr int kPlaceholderFontSize = 30;  // the input text's largest size, reference pixels
    static constexpr int kDigitsFontSize = 40;
    static constexpr double kValidationPause = 0.5;   // real seconds between the 4th digit and the verdict
    static constexpr float kVerdictSeconds = 0.25f;   // the colour change and each of the pulses
    static constexpr int kVerdictPulses = 3;
    static constexpr float kVerdictPulseScale = 0.8f;

    // Raised once per verdict, after the gate has closed: the request it was opened with
    // (or the last one, or one of empty ids if it never had one) and whether access is
    // granted.
    static inline Event<const AccessRequest&, bool> OnAccessVerified;

    // Configuration.
    Ref<NumberKeypad> m_keypad;
    Ref<GameObject> m_backspaceButton;  // shown only while some digits are typed
    Ref<Text> m_inputLabel;             // the placeholder or the typed digits
    Color m_grantedColor = Color::FromBytes(0x2E, 0x9E, 0x4F);
    Color m_refusedColor = Color::FromBytes(0xD9, 0x41, 0x2B);
    int m_maximumAge = kMaximumAge;
    int m_minimumAge = kMinimumAge;
    Ref<GameObject> m_entryPanel;  // the input and the keypad, hidden while the keypad rests
    Ref<GameObject> m_restPanel;   // shown instead of them while it rests
    Ref<Text> m_restLabel;         // the countdown on it

    // Accepted years of birth, both included: set from the clock and the two ages when
    // the gate is created and at every open (swapped, with a warning, when the ages make
    // the first later than the second).
    int m_minYear = 0;
    int m_maxYear = 0;

    // parameters: an AccessRequest; anything else keeps the previous request, with a warning.
    void Open(std::any parameters) override;
    void OnBackspaceButtonClicked();
    // From the keypad, while the gate is active.
    void OnKeypadNumberTyped(int number);
    void OnOverlayClicked() override;

    // What is typed (digits only).
    const std::string& Input() const { return m_input; }
    // From the 4th digit until the gate has closed: keys are ignored.
    bool Validating() const { return static_cast<bool>(m_validationRoutine); }
    // The countdown shows instead of the keys.
    bool Resting() const { return m_resting; }
    const std::optional<AccessRequest>& Request() const { return m_accessRequest; }

protected:
    // The BasePopup step, then the input text's colour is taken as its initial colour.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Keeps the countdown and the keys in step with the rest.
    void Update() override;
    // The base completion (which answers the request), then the input is cleared.
    void CloseComplete() override;

private:
    void ClearInput();
    void SetInputFontSize(int size);
    void UpdateYearRange();
    // The keys or the countdown, as the rest says; force sets both panels even when unchanged.
    void UpdateRest(bool force);
    Routine ValidationRoutine(int year);
    // The verdict on the input text: its colour goes to the verdict's in kVerdictSeconds
    // while it pulses from kVerdictPulseScale back to 1 kVerdictPulses times; then onComplete.
    void AnimateAccess(bool granted, std::function<void()> onComplete);
    void StopValidation();

    Color m_labelInitialColor = Color::Black();
    std::string m_input;
    RoutineId m_validationRoutine;  // set from the 4th digit until the input is cleared
    std::optional<AccessRequest> m_accessRequest;
    Timeline m_verdict;
    bool m_closingWithVerdict = false;  // the verdict's close has begun
    bool m_resting = false;
    std::int64_t m_shownSecondsLeft = -1;
};

}  // namespace quodra
