// Plays one clip over time for Animation and Animator: keeps its time, wraps or stops it
// at the end, poses the animated object and tells which events were passed. An event
// fires when the time reaches it: on the first step after a start the start time itself
// counts, afterwards each step covers the time after the last one up to the new one, so
// an event fires once per pass over its time (once per loop for looping clips).
#pragma once

#include "platform/ui/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace quodra {

class GameObject;

class ClipPlayer {
public:
    // time: seconds into the clip (clamped to it, or wrapped for Loop).
    void Start(std::shared_ptr<const AnimationClip> clip, ClipWrap wrap, double time);
    void Stop() { m_playing = false; }

    bool IsPlaying() const { return m_playing; }
    // Playing and still changing the pose: a clip clamped at its end plays on unchanged.
    bool Moving() const { return m_playing && m_clip && (m_wrap == ClipWrap::Loop || m_time < m_clip->Length()); }
    bool Looping() const { return m_playing && m_clip && m_wrap == ClipWrap::Loop; }
    const AnimationClip* Clip() const { return m_clip.get(); }
    double Time() const { return m_time; }  // seconds, within the clip

    // Moves on by dt seconds (negative counts as 0), poses root at the new time and
    // returns the names of the events passed, in order. A Once clip stops at its end.
    std::vector<std::string> Advance(double dt, GameObject& root);
    // Poses root at the current time.
    void Pose(GameObject& root) const;

    // A looping clip passing its end more often than this in one step skips the events
    // of the extra loops.
    static constexpr int MaxLoopsPerStep = 64;

private:
    std::shared_ptr<const AnimationClip> m_clip;
    ClipWrap m_wrap = ClipWrap::Once;
    double m_time = 0.0;
    bool m_playing = false;
    bool m_fresh = false;  // no step since the start
};

}  // namespace quodra
