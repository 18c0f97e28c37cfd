// The pointers of the current frame as the Input facade reports them: every touch as its
// own pointer (first finger first), or the mouse when there are no touches. The feed to
// give a UiSystem in the game.
#pragma once

#include "platform/ui/PointerState.h"

#include <vector>

namespace quodra {

class PointerInput {
public:
    static std::vector<PointerState> Read();
};

}  // namespace quodra
