// Draws a skeleton in one pose with cairo, from its data and its parts' pictures: for the
// finale's rest check (the parts composed at rest against the picture) and for the
// contact sheet's strips of animation frames. Slot colours are applied by their alpha only.
#pragma once

#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPose.h"

#include <cairo.h>

#include <vector>

namespace quodra::bake {

struct SnapshotPlacement {
    double originX = 0.0;  // canvas pixels where the skeleton's origin lies
    double originY = 0.0;
    double scale = 1.0;    // canvas pixels per design pixel
};

class SkeletonSnapshot {
public:
    // parts: one picture per data.parts entry, in its order (a null one is left out), each
    // imageScale pixels per design pixel.
    static void Draw(cairo_t* context, const SkeletonData& data, const std::vector<cairo_surface_t*>& parts,
                     const SkeletonPose& pose, const SnapshotPlacement& placement);
};

}  // namespace quodra::bake
