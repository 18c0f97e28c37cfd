#include "platform/app/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace quodra {

void FramePacer::FrameDone(double now, bool drew) {
    if (drew) m_lastDrawn = now;
}

FramePacer::Wait FramePacer::Next(double now, double frameStart, double secondsUntilNeeded, int targetFrameRate,
                                  bool asleep) {
    if (asleep) {
        // Nothing of the sleep counts as game time: the next frame covers at most a stall.
        m_asked = 0.0;
        return {WaitKind::UntilEvent, 0.0};
    }
    const int rate = targetFrameRate > 0 ? targetFrameRate : m_settings.defaultFrameRate;
    const double pace = std::max(0.0, 1.0 / rate - (now - frameStart));
    // A time asked for within the idle frame (ambient motion at its own rate, a routine due
    // soon) sets the pace itself; the grace is for a screen that just stopped changing.
    const bool timed = secondsUntilNeeded < m_settings.idleFrame;
    const bool changing = secondsUntilNeeded <= 0.0 || (!timed && now - m_lastDrawn < m_settings.grace);
    if (changing) {
        m_asked = pace;
        return {WaitKind::Pace, pace};
    }
    const double needed = std::isnan(secondsUntilNeeded) ? 0.0 : secondsUntilNeeded;
    m_asked = std::max(pace, std::min(needed, m_settings.idleFrame));
    return {WaitKind::Idle, m_asked};
}

double FramePacer::DeltaFor(double elapsed) const {
    return std::clamp(elapsed, 0.0, m_asked + m_settings.maxStall);
}

}  // namespace quodra
