/*
 * Holds the fixed pulse tables behind the haptic types and picks one by type. The tables are
 * function-local statics, built on first use and shared afterwards, so the returned references
 * stay valid until the program exits. Start times count from the start of the pattern, and the
 * player sends the pulses by them.
 */
#include "platform/haptics/HapticPattern.h"

#include <algorithm>

namespace quodra {
namespace {

// Takes the times first so that the tables read as timelines; HapticSignal has its duration last.
HapticPulse Pulse(double start, double seconds, float intensity, float sharpness) {
    return {start, {intensity, sharpness, seconds}};
}

}  // namespace

const HapticPattern& HapticPattern::For(HapticType type) {
    // Motors take about 10 ms to spin up: nothing is shorter than 12 ms, and gaps are
    // long enough for two pulses to be felt apart.
    static const HapticPattern kSelection({Pulse(0.0, 0.012, 0.35f, 0.9f)});
    // The first pulse ends at 0.04 s and the second starts at 0.11 s, a gap of 70 ms.
    static const HapticPattern kSuccess({Pulse(0.0, 0.04, 0.5f, 0.6f), Pulse(0.11, 0.06, 1.0f, 0.6f)});
    static const HapticPattern kWarning({Pulse(0.0, 0.06, 0.9f, 0.4f), Pulse(0.16, 0.04, 0.55f, 0.4f)});
    static const HapticPattern kFailure(
        {Pulse(0.0, 0.05, 0.7f, 0.3f), Pulse(0.11, 0.05, 0.7f, 0.3f), Pulse(0.22, 0.08, 1.0f, 0.3f)});
    static const HapticPattern kLightImpact({Pulse(0.0, 0.02, 0.4f, 0.6f)});
    static const HapticPattern kMediumImpact({Pulse(0.0, 0.03, 0.65f, 0.5f)});
    static const HapticPattern kHeavyImpact({Pulse(0.0, 0.04, 1.0f, 0.35f)});
    static const HapticPattern kRigidImpact({Pulse(0.0, 0.015, 0.9f, 1.0f)});
    static const HapticPattern kSoftImpact({Pulse(0.0, 0.05, 0.5f, 0.1f)});
    static const HapticPattern kNone({});
    switch (type) {
        case HapticType::Selection: return kSelection;
        case HapticType::Success: return kSuccess;
        case HapticType::Warning: return kWarning;
        case HapticType::Failure: return kFailure;
        case HapticType::LightImpact: return kLightImpact;
        case HapticType::MediumImpact: return kMediumImpact;
        case HapticType::HeavyImpact: return kHeavyImpact;
        case HapticType::RigidImpact: return kRigidImpact;
        case HapticType::SoftImpact: return kSoftImpact;
        case HapticType::None: return kNone;
    }
    // Reached only by a value outside the enumeration, which then feels like None.
    return kNone;
}

const HapticPattern& HapticPattern::Vibration() {
    static const HapticPattern kVibration({Pulse(0.0, 0.4, 1.0f, 0.5f)});
    return kVibration;
}

double HapticPattern::Duration() const {
    double end = 0.0;
    // Takes the latest end, whichever pulse has it. Success gives 0.11 + 0.06 = 0.17 s.
    for (const HapticPulse& pulse : m_pulses) end = std::max(end, pulse.startSeconds + pulse.signal.seconds);
    return end;
}

}  // namespace quodra
