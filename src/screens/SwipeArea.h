// Takes the drags that start on its object or its children, so a finger that swipes
// across a screen's buttons moves on without clicking the one it started on. The swipe
// itself is read by the gesture service.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"

namespace quodra {

class SwipeArea : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData&) override {}
    void OnEndDrag(const PointerEventData&) override {}
};

}  // namespace quodra
