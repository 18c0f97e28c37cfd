// How each haptic type feels: a short sequence of pulses. Impacts are single taps of
// growing strength; success rises, warning falls, failure repeats a dull knock.
#pragma once

#include "platform/haptics/HapticDevice.h"
#include "platform/haptics/HapticType.h"

#include <utility>
#include <vector>

namespace quodra {

struct HapticPulse {
    double startSeconds = 0.0;  // from the start of the pattern
    HapticSignal signal;
};

class HapticPattern {
public:
    // The pattern of a type; None has no pulses.
    static const HapticPattern& For(HapticType type);
    // A plain, strong vibration of 0.4 s.
    static const HapticPattern& Vibration();

    explicit HapticPattern(std::vector<HapticPulse> pulses) : m_pulses(std::move(pulses)) {}

    // In order of their start.
    const std::vector<HapticPulse>& Pulses() const { return m_pulses; }
    // Seconds from the first pulse's start to the last pulse's end.
    double Duration() const;

private:
    std::vector<HapticPulse> m_pulses;
};

}  // namespace quodra
