// Implemented by a UI component that reacts when the pointer goes down on the element.
// The event system finds the nearest object at or above the hit element that has such a
// component and calls every one of them on that object.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

}  // namespace quodra
