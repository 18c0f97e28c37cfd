// Implemented by a UI component that reacts when a pointer that went down on the element
// starts moving (past the drag threshold). The event system finds the nearest object at
// or above the hit element that has such a component and calls every one of them on that
// object.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

}  // namespace quodra
