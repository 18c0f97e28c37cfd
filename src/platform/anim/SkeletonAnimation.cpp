/*
 * Runs a skeleton's animations over time and keeps the resulting pose. Play and both PlayDefault
 * forms resolve an index and go through PlayIndex, which resets the clock and poses the first
 * moment. Update then feeds frame time to Advance, which works out the time within the pass, poses
 * again and reports a finished play. ApplyPose rebuilds the pose from m_current and m_passTime, so
 * those two must be set before it is called.
 */
#include "platform/anim/SkeletonAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <cmath>
#include <utility>

namespace quodra {
namespace {

// Frame steps add up with rounding; a play whose time is this close to its end is over.
constexpr double kEndTolerance = 1e-6;

}  // namespace

SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start)
    : m_start(std::move(start)) {
    SetSkeleton(std::move(skeleton));
}

// The old index and times mean nothing in another skeleton, so they are cleared before ApplyPose;
// with m_current at -1 it gives the rest pose, or an empty pose for a null skeleton.
void SkeletonAnimation::SetSkeleton(std::shared_ptr<const AnimationTemplate> skeleton) {
    m_skeleton = std::move(skeleton);
    m_current = -1;
    m_lastName.clear();
    m_playCount = 0;
    m_elapsed = 0.0;
    m_passTime = 0.0f;
    m_playing = false;
    m_playFrame = 0;
    ApplyPose();
}

bool SkeletonAnimation::Play(std::string_view name, int playCount) {
    if (!m_skeleton) {
        Log::Warning("[Skeleton] " + Describe() + ": cannot play \"" + std::string(name) + "\" without a skeleton");
        return false;
    }
    const int index = m_skeleton->Data().FindAnimation(name);
    if (index < 0) {
        Log::Warning("[Skeleton] " + Describe() + ": no animation \"" + std::string(name) + "\" to play");
        return false;
    }
    return PlayIndex(index, playCount);
}

bool SkeletonAnimation::PlayDefault() {
    if (!m_skeleton) {
        Log::Warning("[Skeleton] " + Describe() + ": cannot play the default animation without a skeleton");
        return false;
    }
    return PlayDefault(m_skeleton->Data().repeatCount);
}

bool SkeletonAnimation::PlayDefault(int playCount) {
    // A missing skeleton and a skeleton without animations both end up as -1 and share one
    // warning.
    const int index = m_skeleton ? m_skeleton->Data().defaultAnimation : -1;
    if (index < 0) {
        Log::Warning("[Skeleton] " + Describe() + ": no default animation to play");
        return false;
    }
    return PlayIndex(index, playCount);
}

// The index must be valid for the current skeleton, which the callers check. Refusals return
// before any state changes, so a running play continues undisturbed.
bool SkeletonAnimation::PlayIndex(int index, int playCount) {
    const std::string& name = m_skeleton->Data().animations[index].name;
    if (playCount < 0) {
        Log::Warning("[Skeleton] " + Describe() + ": play count " + std::to_string(playCount) + " of \"" + name +
                     "\" refused: it must be 0 (without end) or more");
        return false;
    }
    // The carousel asks for the endless loop every frame; restarting it would freeze it.
    if (m_playing && m_current == index && m_playCount == 0 && playCount == 0) return true;
    m_current = index;
    m_lastName = name;
    m_playCount = playCount;
    m_elapsed = 0.0;
    m_passTime = 0.0f;
    m_playing = true;
    const Runtime& runtime = GetGameObject().GetRuntime();
    // Remembers the frame of the request so that Update can skip it; a play asked outside a frame
    // stores 0.
    m_playFrame = runtime.InFrame() ? runtime.Clock().frame : 0;
    ApplyPose();
    return true;
}

void SkeletonAnimation::Stop() {
    m_playing = false;
    m_playFrame = 0;
}

std::vector<std::string> SkeletonAnimation::AnimationNames() const {
    return m_skeleton ? m_skeleton->AnimationNames() : std::vector<std::string>{};
}

float SkeletonAnimation::Duration(std::string_view name) const {
    const SkeletonData::Animation* animation = m_skeleton ? m_skeleton->FindAnimation(name) : nullptr;
    if (!animation) {
        Log::Warning("[Skeleton] " + Describe() + ": no animation \"" + std::string(name) + "\"; its duration is 0");
        return 0.0f;
    }
    return animation->duration;
}

void SkeletonAnimation::Advance(float seconds) {
    if (!m_playing || !m_skeleton || m_current < 0) return;
    if (!(seconds > 0.0f)) seconds = 0.0f;  // also NaN
    const SkeletonData::Animation& animation = m_skeleton->Data().animations[m_current];
    const double duration = animation.duration;
    m_elapsed += seconds;
    // With a duration of 2 and a count of 3 the play ends at 6 seconds, or up to a millionth
    // earlier. A zero-length animation with a count finishes on its first Advance.
    const bool finished = m_playCount > 0 && m_elapsed >= m_playCount * duration - kEndTolerance;
    if (finished) {
        m_elapsed = m_playCount * duration;
        // The remainder at the exact end would be 0 and snap back to the first pose, so the full
        // duration is set to hold the last one.
        m_passTime = animation.duration;
        m_playing = false;
    } else {
        // At 4.5 seconds of a 2-second animation this gives 0.5. A zero duration is kept away from
        // fmod, which would return NaN.
        m_passTime = duration > 0.0 ? static_cast<float>(std::fmod(m_elapsed, duration)) : 0.0f;
    }
    ApplyPose();
    // Raised last, once the final pose and m_playing are settled, so that a play started by a
    // handler is not overwritten here.
    if (finished) {
        const std::string name = animation.name;  // a handler may play something else
        OnAnimationCompleted.Raise(name);
    }
}

void SkeletonAnimation::Start() {
    if (!m_start.play) return;
    if (m_start.animation.empty()) {
        if (m_start.playCount)
            PlayDefault(*m_start.playCount);
        else
            PlayDefault();
    } else {
        Play(m_start.animation, m_start.playCount.value_or(1));
    }
}

void SkeletonAnimation::Update() {
    Runtime& runtime = GetGameObject().GetRuntime();
    // A loop without end (a figure idling on a card or beside the picture) is ambient; one
    // that plays out wants every frame.
    if (m_playing && m_playCount == 0) runtime.KeepAwakeWithin(1.0 / Runtime::kAmbientRate);
    else if (m_playing) runtime.KeepAwake();
    const FrameClock& clock = runtime.Clock();
    // Comes after the wake requests, so a new play still asks for its next frame. Asked in frame
    // 10 before this point, it shows time 0 there and one frame's time in frame 11.
    if (m_playFrame == clock.frame) return;
    Advance(static_cast<float>(clock.deltaTime));
}

void SkeletonAnimation::ApplyPose() {
    if (!m_skeleton) {
        m_pose = {};
        return;
    }
    const SkeletonData& data = m_skeleton->Data();
    m_pose.Apply(data, m_current >= 0 ? &data.animations[m_current] : nullptr, m_passTime);
}

std::string SkeletonAnimation::Describe() const {
    std::string text = "'" + GetGameObject().Name() + "'";
    if (m_skeleton) text += " (skeleton '" + m_skeleton->Name() + "')";
    return text;
}

}  // namespace quodra
