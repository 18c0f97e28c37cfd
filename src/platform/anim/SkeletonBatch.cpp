/*
 * Converts the current pose into quads for the draw list. Each slot's rectangle is laid out around
 * its pivot, carried by its bone into skeleton space and then to the screen, and added in draw
 * order unless invisible.
 */
#include "platform/anim/SkeletonBatch.h"

#include "platform/anim/SkeletonAnimation.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"

#include <array>

namespace quodra {

int SkeletonBatch::Append(DrawList& list, const SkeletonAnimation& animation, const Affine2& toScreen, Color tint,
                          float screenWidth, float screenHeight) {
    const std::shared_ptr<const AnimationTemplate>& skeleton = animation.Skeleton();
    if (!skeleton || tint.a <= 0.0f) return 0;
    const SkeletonData& data = skeleton->Data();
    const SkeletonPose& pose = animation.Pose();
    // The loop indexes both arrays without checks, so a pose whose sizes do not match the skeleton
    // draws nothing.
    if (pose.BoneToSkeleton().size() != data.bones.size() || pose.SlotColors().size() != data.slots.size()) return 0;

    // The draw list counts v from the top of the picture.
    static constexpr std::array<Vector2, 4> kUvs{Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int quads = 0;
    for (int s : data.drawOrder) {
        const SkeletonData::Slot& slot = data.slots[s];
        const Color color = pose.SlotColors()[s] * tint;
        if (color.a <= 0.0f) continue;
        const Vector2 size = skeleton->PartSize(slot.part);
        // The pivot lands on the bone's origin: a width of 2 with pivot x 0.25 spans -0.5 to 1.5.
        const float left = -slot.pivot.x * size.x;
        const float right = (1.0f - slot.pivot.x) * size.x;
        const float bottom = -slot.pivot.y * size.y;
        const float top = (1.0f - slot.pivot.y) * size.y;
        const Affine2 m = toScreen * pose.BoneToSkeleton()[slot.bone];
        // The corners go top-left, top-right, bottom-right, bottom-left, matching kUvs.
        const std::array<Vector2, 4> corners{m.Apply({left, top}), m.Apply({right, top}), m.Apply({right, bottom}),
                                             m.Apply({left, bottom})};
        if (!DrawList::OnScreen(corners, screenWidth, screenHeight)) continue;
        list.AddQuad(skeleton->PartTexture(slot.part).get(), corners, kUvs, color);
        ++quads;
    }
    return quads;
}

}  // namespace quodra
