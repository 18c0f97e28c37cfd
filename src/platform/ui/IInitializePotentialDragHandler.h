// Implemented by a UI component that takes drags (a scroller): told when a pointer goes
// down on its element or on any element below it, before anyone knows whether the press
// becomes a tap or a drag, so that it can stop moving by itself (a coasting strip caught
// by a finger that lands on one of its buttons). The event system calls every one of them
// on the object that would take the drag: the nearest at or above the hit element with
// an IDragHandler.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEventData& event) = 0;
};

}  // namespace quodra
