/*
 * Plays one clip on an object: Start sets the clip and the time, Advance moves the time, gathers
 * the names of the events passed and samples the pose, and Pose samples without moving. A step
 * covers the times after the last one up to and including the new one, so neighbouring steps don't
 * report an event twice; the first step after Start also includes its starting time.
 */
#include "platform/ui/ClipPlayer.h"

#include <algorithm>
#include <cmath>

namespace quodra {

void ClipPlayer::Start(std::shared_ptr<const AnimationClip> clip, ClipWrap wrap, double time) {
    m_clip = std::move(clip);
    m_wrap = wrap;
    m_playing = m_clip != nullptr;
    m_fresh = true;
    if (!m_clip) return;
    const double length = m_clip->Length();
    if (!std::isfinite(time)) time = 0.0;
    if (wrap == ClipWrap::Loop && length > 0.0) {
        time = std::fmod(time, length);
        if (time < 0.0) time += length;
    } else {
        time = std::clamp(time, 0.0, length);
    }
    m_time = time;
}

std::vector<std::string> ClipPlayer::Advance(double dt, GameObject& root) {
    std::vector<std::string> passed;
    if (!m_playing || !m_clip) return passed;
    if (!(dt > 0.0) || !std::isfinite(dt)) dt = 0.0;
    const double length = m_clip->Length();
    auto collect = [&](double from, double to, bool inclusive) {
        for (const AnimationClip::Event& e : m_clip->Events())
            if ((inclusive ? e.time >= from : e.time > from) && e.time <= to) passed.push_back(e.name);
    };
    bool inclusive = m_fresh;
    m_fresh = false;

    if (m_wrap == ClipWrap::Loop && length > 0.0) {
        double local = m_time;
        double remaining = dt;
        for (int loops = 0;; ++loops) {
            // Length 1, time 0.75 and dt 0.5 reach 1.25: events in (0.75, 1] are taken, then those
            // in [0, 0.25], and the time ends at 0.25.
            const double end = local + remaining;
            if (end < length) {
                collect(local, end, inclusive);
                m_time = end;
                break;
            }
            // Beyond this many loops the time is still carried on, but events in the rest of the
            // step are not reported.
            if (loops == MaxLoopsPerStep) {
                m_time = std::fmod(end, length);
                break;
            }
            collect(local, length, inclusive);
            // The next loop starts afresh: its time 0 is a new time.
            remaining = end - length;
            local = 0.0;
            inclusive = true;
        }
    } else {
        const double end = std::min(m_time + dt, length);
        collect(m_time, end, inclusive);
        m_time = end;
        // Other wraps that get here keep playing, sampled at the end time.
        if (m_wrap == ClipWrap::Once && end >= length) m_playing = false;
    }
    m_clip->Sample(root, m_time);
    return passed;
}

void ClipPlayer::Pose(GameObject& root) const {
    if (m_clip) m_clip->Sample(root, m_time);
}

}  // namespace quodra
