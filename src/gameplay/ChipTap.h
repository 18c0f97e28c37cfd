// Put on a world object with a collider (the dot-to-dot chip): a tap on it, delivered
// through the event system's world raycaster, raises OnClick.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/IPointerClickHandler.h"

namespace quodra {

class ChipTap : public Component, public IPointerClickHandler {
public:
    // Raised for every tap released on the object (bound in the scene to
    // MissionOne::ButtonPressed).
    Event<> OnClick;

    void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace quodra
