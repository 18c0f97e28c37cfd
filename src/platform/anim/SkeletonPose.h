// The pose of a skeleton at one moment: each bone's placement (from its rest pose and the
// animation's tracks at that time) and each slot's colour. The animation component keeps
// one and the renderers draw from it.
#pragma once

#include "platform/anim/SkeletonData.h"
#include "platform/core/Affine2.h"
#include "platform/core/Color.h"

#include <vector>

namespace quodra {

class SkeletonPose {
public:
    // The rest pose.
    void Reset(const SkeletonData& data) { Apply(data, nullptr, 0.0f); }
    // The pose of `animation` (one of data's, or null for the rest pose) at `seconds` into
    // it; times outside 0..duration hold its first or last keys.
    void Apply(const SkeletonData& data, const SkeletonData::Animation* animation, float seconds);

    // Per bone (as listed): its local pose, and the map from its space to the skeleton's
    // (world units, the skeleton's origin at the object's position).
    const std::vector<SkeletonData::BonePose>& Local() const { return m_local; }
    const std::vector<Affine2>& BoneToSkeleton() const { return m_world; }
    // Per slot (as listed).
    const std::vector<Color>& SlotColors() const { return m_colors; }

    // A track's value at a time (exposed for the curve and timing checks).
    template <class T>
    static T Sample(const std::vector<SkeletonData::Key<T>>& keys, float seconds);

private:
    std::vector<SkeletonData::BonePose> m_local;
    std::vector<Affine2> m_world;
    std::vector<Color> m_colors;
};

}  // namespace quodra
