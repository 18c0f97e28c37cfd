// Implemented by a UI component that reacts when a dragging pointer goes up or is lost.
// The event system finds the nearest object at or above the hit element that has such a
// component and calls every one of them on that object.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace quodra
