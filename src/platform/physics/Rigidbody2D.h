// Makes the colliders on its object kinematic bodies of the 2D physics: they follow the
// transform (each step takes the object's world position and rotation) and, unlike
// static colliders, they start trigger pairs: an overlap is reported only when at least
// one of the two objects has an enabled Rigidbody2D. Bodies here are never simulated;
// forces, gravity and velocities do not exist.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class Rigidbody2D : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace quodra
