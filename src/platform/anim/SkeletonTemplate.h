// Templates of a skeletal animation: a copy is one object, named after the skeleton, with
// a SkeletonAnimation and the renderer for where it is shown. The game makes its
// mascot, world, environment and finale templates this way from loaded assets.
#pragma once

#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/Template.h"

#include <memory>

namespace quodra {

class SkeletonTemplate {
public:
    // Drawn in the world by a SkeletonRenderer with this sorting order. The template keeps
    // the skeleton alive. Empty, with a warning, for a null skeleton.
    static Template ForWorld(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start = {},
                             int sortingOrder = 0);
    // Drawn inside a canvas by a UiSkeletonRenderer (the object gets a RectTransform).
    static Template ForUi(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start = {});
};

}  // namespace quodra
