// Clips everything below its object (itself included) to its rect: drawing outside it is
// cut and the pointer outside it hits nothing there. The clip is the screen-aligned box
// around the rect, so a rotated mask clips to its bounding box.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class RectMask : public Component {};

}  // namespace quodra
