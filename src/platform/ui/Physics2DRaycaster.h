// The world's raycaster: the front-most BoxCollider2D under the pointer. The screen
// position goes into the world through the main camera (Camera::Main); colliders of the
// runtime's PhysicsWorld2D that hold that point and lie on a layer the camera sees are
// candidates (triggers and disabled colliders never are). Front-most is the order the
// world is drawn in: the highest SortingOrder of the collider's object's renderer (0
// without one), then the latest in hierarchy order. Its hits are interactable and not UI.
// Add it to the event system after the UI's: ui.Events().AddRaycaster(
// std::make_shared<Physics2DRaycaster>(runtime)).
#pragma once

#include "platform/ui/Raycaster.h"

namespace quodra {

class Runtime;

class Physics2DRaycaster final : public Raycaster {
public:
    // The runtime must outlive the raycaster. Without a camera or a physics world
    // nothing is hit.
    explicit Physics2DRaycaster(Runtime& runtime) : m_runtime(runtime) {}

    Hit Raycast(Vector2 screenPosition) override;
    bool IsUi() const override { return false; }

private:
    Runtime& m_runtime;
};

}  // namespace quodra
