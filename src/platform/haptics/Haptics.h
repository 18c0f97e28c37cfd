// The game's haptics: presets, plain vibration, short transient haptics and continuous
// ones, and one switch that turns all of them off. Requests go to the HapticDevice in
// use, by default SdlHapticDevice, opened on first use. With nothing that can vibrate,
// every request is dropped and answers false: nothing pretends to have been felt.
//
// Multi-pulse presets and continuous haptics are timed by the current Runtime's frames
// (real time): the first pulse goes out at once, the others as their times come. A
// runtime's pending pulses go with it. Main thread only.
#pragma once

#include "platform/haptics/HapticDevice.h"
#include "platform/haptics/HapticType.h"

#include <memory>

namespace quodra {

class GameObject;

struct HapticOptions {
    bool controllerRumble = false;  // also rumble game controllers
    int controller = -1;            // which one, when they rumble: an index, -1 for all
    // Set: the request is dropped unless this object is alive and active, and a
    // continuous haptic stops once it no longer is (it is held as a Ref).
    GameObject* owner = nullptr;
};

struct HapticStats {
    int sent = 0;     // signals an output took
    int dropped = 0;  // requests refused: switched off, nothing vibrates, owner gone, bad values
};

class Haptics {
public:
    // Whether the device can play haptics of varying strength and sharpness.
    static bool SupportsHaptics();
    // Whether anything can vibrate at all.
    static bool CanVibrate();

    // The global switch, on at first. Turning it off stops whatever is being felt and
    // drops what was pending; while off every request is dropped.
    static void SetActive(bool active);
    static bool IsActive();

    // Each answers whether it was sent.
    static bool Play(HapticType type, const HapticOptions& options = {});
    // A plain, strong 0.4 s vibration.
    static bool Vibrate();
    // One short (30 ms) haptic. intensity and sharpness 0-1.
    static bool Transient(float intensity, float sharpness, const HapticOptions& options = {});
    // A steady haptic for `seconds`; replaces a running one. A preset played meanwhile
    // interrupts it, and it goes on for what is left once the preset has ended.
    static bool StartContinuous(float intensity, float sharpness, double seconds, const HapticOptions& options = {});
    // Ends the continuous haptic; controllers stop too when asked.
    static void StopContinuous(bool controllerRumble = false);
    static bool ContinuousRunning();

    // Replaces the output (null: nothing vibrates). Until this is called the first use
    // opens SdlHapticDevice.
    static void UseDevice(std::shared_ptr<HapticDevice> device);
    // The output in use, null when there is none.
    static HapticDevice* Device();

    static HapticStats Stats();
    static void ResetStats();
};

}  // namespace quodra
