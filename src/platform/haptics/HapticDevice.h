// Where haptics are felt: the device's own vibration (a phone's motor, a force-feedback
// device or, on a desktop, the first game controller with rumble) and the game
// controllers with rumble. SdlHapticDevice is the one the game uses.
#pragma once

#include <string>

namespace quodra {

// One vibration as an output plays it.
struct HapticSignal {
    float intensity = 1.0f;  // 0-1
    float sharpness = 0.5f;  // 0-1: 0 a deep rumble, 1 a crisp buzz
    double seconds = 0.0;    // how long it lasts, above 0

    bool operator==(const HapticSignal&) const = default;
};

class HapticDevice {
public:
    virtual ~HapticDevice() = default;

    // Whether anything can vibrate. When false every Play and Rumble answers false.
    virtual bool CanVibrate() const = 0;
    // Starts the signal on the device's own vibration, replacing what it played.
    // False when the device did not take it.
    virtual bool Play(const HapticSignal& signal) = 0;
    virtual void Stop() = 0;

    virtual int ControllerCount() const = 0;
    // The same on game controllers: controller is an index below ControllerCount, -1 all.
    virtual bool RumbleControllers(const HapticSignal& signal, int controller) = 0;
    virtual void StopControllers(int controller) = 0;

    // What vibrates, for logs: "none" when nothing does.
    virtual std::string Name() const = 0;
};

}  // namespace quodra
