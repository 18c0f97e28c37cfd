// An axis-aligned box in the world, as a collider's bounds: world units, and the z of the
// collider's object so that its centre is a point of the object's plane.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

struct Bounds2D {
    Vector2 min;
    Vector2 max;
    float z = 0.0f;  // world z of the collider's object

    Vector3 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, z}; }
    Vector2 Size() const { return max - min; }
    // Edges count as inside.
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Bounds2D&) const = default;
};

}  // namespace quodra
