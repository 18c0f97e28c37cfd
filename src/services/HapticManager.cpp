/*
 * Passes haptic requests on to the Haptics library. The presets meet in CallVibration, which, like
 * Vibrate, plays only while m_canVibrate is set and logs either way when verbose; transient and
 * continuous requests skip both the test and the log. A routine repeats the light impact, and
 * m_repeating keeps its id so that a new start or StopContinuousHaptic can end it.
 */
#include "services/HapticManager.h"

#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"

#include <cmath>
#include <string>

namespace quodra {

void HapticManager::Start() {
    // A device that vibrates at all gets the presets: SDL's outputs all take a strength,
    // so "supports haptics" and "can vibrate" are one question here.
    m_canVibrate = Haptics::CanVibrate();
    LogMessage("no Iphone device. Haptic vibration desactivated.");
    LogMessage(std::string("Haptics status on current device : ") + (m_canVibrate ? "True" : "False"));
}

void HapticManager::HapticSelection() { CallVibration(HapticType::Selection); }
void HapticManager::HapticSuccess() { CallVibration(HapticType::Success); }
void HapticManager::HapticWarning() { CallVibration(HapticType::Warning); }
void HapticManager::HapticFailure() { CallVibration(HapticType::Failure); }
void HapticManager::HapticLightImpact() { CallVibration(HapticType::LightImpact); }
void HapticManager::HapticMediumImpact() { CallVibration(HapticType::MediumImpact); }
void HapticManager::HapticHeavyImpact() { CallVibration(HapticType::HeavyImpact); }

void HapticManager::CallVibration(HapticType type) {
    if (m_canVibrate) Haptics::Play(type);
    LogMessage("Haptic vibration : " + std::string(ToString(type)));
}

void HapticManager::Vibrate() {
    if (m_canVibrate) Haptics::Vibrate();
    LogMessage("Standard vibration");
}

void HapticManager::SetHapticsActive(bool active) { Haptics::SetActive(active); }

void HapticManager::StartContinuousHaptic(float intensity, float sharpness, float duration) {
    Haptics::StartContinuous(intensity, sharpness, duration);
}

void HapticManager::StartCustomContinuousHaptic(float interval) {
    // Negated so that NaN, which fails every comparison, is refused too; infinity needs its own
    // test. A repetition already running goes on after a refusal.
    if (!(interval > 0.0f) || !std::isfinite(interval)) {
        Log::Warning("[Haptic Manager] custom continuous haptic interval " + std::to_string(interval) +
                     " s is not a positive time; not started");
        return;
    }
    // Must come before the id is overwritten, or the old loop would keep pulsing with nothing left
    // to stop it by.
    StopRoutine(m_repeating);
    // In whole microseconds: the float 0.2 is 0.2000000030 s, which would come a frame
    // late at every beat of a 60 Hz game.
    m_repeating = StartRoutine(RepeatLightImpact(std::round(double(interval) * 1e6) / 1e6));
}

// Has no end of its own and runs until its routine is stopped. Each beat goes through
// CallVibration, so on a device that cannot vibrate the loop still runs, and logs when verbose.
Routine HapticManager::RepeatLightImpact(double interval) {
    while (true) {
        HapticLightImpact();
        co_await WaitSeconds(interval);
    }
}

void HapticManager::StopContinuousHaptic() {
    StopRoutine(m_repeating);
    m_repeating = {};
    Haptics::StopContinuous(false);
}

void HapticManager::TransientHaptic(float intensity, float sharpness) { Haptics::Transient(intensity, sharpness); }

void HapticManager::CancelVibration() { Haptics::StopContinuous(false); }

void HapticManager::LogMessage(std::string_view message) const {
    if (m_verbose) Log::Info("[Haptic Manager] " + std::string(message));
}

}  // namespace quodra
