/*
 * Tells the runtime's physics world, if there is one, to look again at whether the object's
 * colliders are kinematic or static.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace quodra {

void Rigidbody2D::OnEnable() {
    // Without a world nothing is lost: Add looks for enabled bodies when it registers a collider.
    if (PhysicsWorld2D* world = GetGameObject().GetRuntime().Find<PhysicsWorld2D>())
        world->RefreshBodyType(GetGameObject());
}

void Rigidbody2D::OnDisable() {
    if (PhysicsWorld2D* world = GetGameObject().GetRuntime().Find<PhysicsWorld2D>())
        world->RefreshBodyType(GetGameObject());
}

}  // namespace quodra
