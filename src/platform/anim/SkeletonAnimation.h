// Plays the named animations of a skeleton on its object and keeps the pose they give.
// A SkeletonRenderer (world) or UiSkeletonRenderer (inside a canvas) on the same object
// draws it. One animation plays at a time; playing another replaces it at once, and the
// bones and slots it does not key stand at their rest pose.
//
// Timing (game time, advanced in Update): a play of count n runs n passes of the
// animation's duration and then holds its last pose; count 0 loops without end. Playing
// starts from the animation's first pose at once; the frame the play was asked in does
// not advance it, so after Play, k frames of dt show the pose at k x dt.
#pragma once

#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

// What the component plays when it starts (the animation a template is configured with).
struct SkeletonStart {
    bool play = false;
    std::string animation{};         // empty: the default animation
    std::optional<int> playCount{};  // none: the skeleton's repeat count for the default
                                     // animation, 1 for a named one; 0: without end
};

class SkeletonAnimation : public Component {
public:
    SkeletonAnimation() = default;
    explicit SkeletonAnimation(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start = {});

    // A new skeleton stands at its rest pose, nothing playing and nothing played yet.
    const std::shared_ptr<const AnimationTemplate>& Skeleton() const { return m_skeleton; }
    void SetSkeleton(std::shared_ptr<const AnimationTemplate> skeleton);
    const SkeletonStart& StartSettings() const { return m_start; }
    void SetStartSettings(SkeletonStart start) { m_start = std::move(start); }

    // playCount: 1 once, n times, 0 without end. False, with a warning, for an unknown
    // name, a negative count or no skeleton; what played before then goes on. Asking for
    // the animation that already loops without end to loop without end lets it go on.
    bool Play(std::string_view name, int playCount = 1);
    // The default animation with the skeleton's own repeat count, or with playCount.
    bool PlayDefault();
    bool PlayDefault(int playCount);
    // Stops where it is: the pose stays, IsPlaying turns false, LastAnimation is kept.
    void Stop();

    bool IsPlaying() const { return m_playing; }
    // The name of the animation played last (playing or not); empty before any play.
    const std::string& LastAnimation() const { return m_lastName; }
    // The skeleton's animation names in their authored order; empty without a skeleton.
    std::vector<std::string> AnimationNames() const;
    // Seconds of one pass of the named animation; 0, with a warning, when there is none.
    float Duration(std::string_view name) const;
    // Seconds into the current pass of the animation played last.
    float AnimationTime() const { return m_passTime; }

    // Advances the playing animation by this many seconds, as a frame of that length
    // does; negative or NaN counts as 0. Update calls it with the frame's game time.
    void Advance(float seconds);

    const SkeletonPose& Pose() const { return m_pose; }

    // Raised with the animation's name when a counted play finishes its last pass (not
    // on Stop, not for a play that is replaced). A handler may play again.
    Event<const std::string&> OnAnimationCompleted;

protected:
    void Start() override;
    void Update() override;

private:
    bool PlayIndex(int index, int playCount);
    void ApplyPose();
    std::string Describe() const;

    std::shared_ptr<const AnimationTemplate> m_skeleton;
    SkeletonStart m_start;
    SkeletonPose m_pose;
    int m_current = -1;        // the animation played last
    std::string m_lastName;
    int m_playCount = 0;
    double m_elapsed = 0.0;    // seconds since the play began
    float m_passTime = 0.0f;   // seconds into the current pass
    bool m_playing = false;
    std::uint64_t m_playFrame = 0;  // frame of a play asked inside a frame; 0: none
};

}  // namespace quodra
