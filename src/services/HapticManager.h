// The one entry point for touch feedback by vibration: seven presets (a selection tick
// for every button, success and failure for outcomes, warning, light, medium and heavy
// impacts), plain vibration, transient and continuous haptics, and the global switch
// that the settings turn on and off. Presets and plain vibration are sent only when
// the device can vibrate (found out at Start); either way they are logged when verbose.
#pragma once

#include "base/IHapticFeedback.h"
#include "base/SingletonMB.h"
#include "platform/core/Routine.h"
#include "platform/haptics/HapticType.h"

#include <string_view>

namespace quodra {

class HapticManager : public SingletonMB<HapticManager>, public IHapticFeedback {
public:
    // Configuration: log every request, prefixed "[Haptic Manager] ".
    bool m_verbose = false;

    void HapticSelection() override;
    void HapticSuccess();
    void HapticWarning() override;
    void HapticFailure();
    void HapticLightImpact();
    void HapticMediumImpact();
    void HapticHeavyImpact();

    // A plain vibration, when the device can vibrate.
    void Vibrate();
    // Switches the haptics library on or off for the whole game.
    void SetHapticsActive(bool active) override;

    // intensity and sharpness 0-1, duration in seconds. Sent whatever CanVibrate says:
    // the library drops what nothing can play.
    void StartContinuousHaptic(float intensity, float sharpness, float duration);
    // A light impact at once and then every interval (game seconds, above 0) until
    // StopContinuousHaptic, replacing one already repeating.
    void StartCustomContinuousHaptic(float interval);
    // Ends the repeating light impact and the continuous haptic.
    void StopContinuousHaptic();
    void TransientHaptic(float intensity, float sharpness);
    // Ends the continuous haptic only: a repeating light impact goes on.
    void CancelVibration();

    // Whether the device can vibrate: true until Start has asked the library.
    bool CanVibrate() const { return m_canVibrate; }

protected:
    void Start() override;

private:
    void CallVibration(HapticType type);
    void LogMessage(std::string_view message) const;
    Routine RepeatLightImpact(double interval);

    bool m_canVibrate = true;
    RoutineId m_repeating;
};

}  // namespace quodra
