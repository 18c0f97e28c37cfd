// Implemented by a UI component that reacts when the pointer that went down on the
// element goes up, wherever it is then. The event system finds the nearest object at or
// above the hit element that has such a component and calls every one of them on that
// object.
#pragma once

#include "platform/ui/PointerEventData.h"

namespace quodra {

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

}  // namespace quodra
