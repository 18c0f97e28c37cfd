// A haptic output for tests: it can vibrate (or not, as told), has a given number of
// controllers, and journals every call it takes.
#pragma once

#include "platform/core/Runtime.h"
#include "platform/haptics/HapticDevice.h"

#include <string>
#include <vector>

namespace quodra::testing {

struct HapticCall {
    std::string what;  // "play", "stop", "rumble", "stop controllers"
    HapticSignal signal;
    int controller = -1;
    double at = 0.0;  // real time of the current runtime when it came

    bool operator==(const HapticCall&) const = default;
};

class RecordingHapticDevice final : public HapticDevice {
public:
    explicit RecordingHapticDevice(bool canVibrate = true, int controllers = 0)
        : m_canVibrate(canVibrate), m_controllers(controllers) {}

    std::vector<HapticCall> calls;

    bool CanVibrate() const override { return m_canVibrate; }
    bool Play(const HapticSignal& signal) override {
        calls.push_back({"play", signal, -1, Now()});
        return m_canVibrate;
    }
    void Stop() override { calls.push_back({"stop", {}, -1, Now()}); }
    int ControllerCount() const override { return m_controllers; }
    bool RumbleControllers(const HapticSignal& signal, int controller) override {
        calls.push_back({"rumble", signal, controller, Now()});
        return m_canVibrate && m_controllers > 0;
    }
    void StopControllers(int controller) override { calls.push_back({"stop controllers", {}, controller, Now()}); }
    std::string Name() const override { return m_canVibrate ? "test motor" : "none"; }

    std::vector<HapticSignal> Played() const {
        std::vector<HapticSignal> out;
        for (const HapticCall& call : calls)
            if (call.what == "play") out.push_back(call.signal);
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const HapticCall& call : calls) n += call.what == what;
        return n;
    }

private:
    static double Now() {
        const Runtime* runtime = Runtime::CurrentOrNull();
        return runtime ? runtime->Clock().realTime : 0.0;
    }

    bool m_canVibrate;
    int m_controllers;
};

}  // namespace quodra::testing
