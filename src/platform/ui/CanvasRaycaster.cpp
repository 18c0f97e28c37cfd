/*
 * Adapts the UiSystem's hit test to the Raycaster interface, passing on just the object and its
 * interactable flag.
 */
#include "platform/ui/CanvasRaycaster.h"

#include "platform/ui/UiSystem.h"

namespace quodra {

Raycaster::Hit CanvasRaycaster::Raycast(Vector2 screenPosition) {
    const UiSystem::Hit hit = m_ui.Raycast(screenPosition);
    return {hit.object, hit.interactable};
}

void CanvasRaycaster::BeginFrame() { m_ui.UpdateLayout(); }

}  // namespace quodra
