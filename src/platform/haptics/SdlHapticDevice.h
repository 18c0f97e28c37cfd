// Haptics over SDL: the first haptic device that can rumble (a phone's vibrator, a
// force-feedback device) is the device's own vibration; every game controller with
// rumble can be rumbled too, and the first of them stands in for the device's
// vibration when there is no haptic device. With neither, CanVibrate is false and
// nothing is sent.
//
// Devices are looked for once, when it is opened; one plugged in later is not used.
#pragma once

#include "platform/haptics/HapticDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace quodra {

class SdlHapticDevice final : public HapticDevice {
public:
    // Starts SDL's haptic and game-controller parts and opens what can vibrate. A part
    // that does not start is logged as a warning and left out.
    static std::shared_ptr<SdlHapticDevice> Open();
    ~SdlHapticDevice() override;

    bool CanVibrate() const override;
    bool Play(const HapticSignal& signal) override;
    void Stop() override;

    int ControllerCount() const override;
    bool RumbleControllers(const HapticSignal& signal, int controller) override;
    void StopControllers(int controller) override;

    std::string Name() const override;

    struct Handles;  // SDL's objects

private:
    SdlHapticDevice();
    std::unique_ptr<Handles> m_handles;
};

}  // namespace quodra
