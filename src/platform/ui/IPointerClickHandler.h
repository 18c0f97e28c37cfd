// Implemented by a UI component that reacts when the pointer goes down and then up on
// the same element. The event system finds the nearest object at or above the hit
// element that has such a component and calls every one of them on that object.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

}  // namespace quodra
