// Turns a skeleton's current pose into textured quads of the frame's draw list: one per
// slot, back to front, each its part's picture on its bone. Shared by the world and the
// UI renderers.
#pragma once

#include "platform/core/Affine2.h"
#include "platform/core/Color.h"

namespace quodra {

class DrawList;
class SkeletonAnimation;

class SkeletonBatch {
public:
    // toScreen: skeleton space (world units, the object's local space) to the draw list's
    // pixels. tint multiplies every slot's colour. Slots that are fully transparent or lie
    // wholly outside 0..screenWidth x 0..screenHeight (pixels) are skipped. Returns the
    // quads added.
    static int Append(DrawList& list, const SkeletonAnimation& animation, const Affine2& toScreen, Color tint,
                      float screenWidth, float screenHeight);
};

}  // namespace quodra
