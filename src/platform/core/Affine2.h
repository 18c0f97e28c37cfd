// A 2D affine map (scale, rotation, translation; x' = a x + c y + tx, y' = b x + d y + ty).
// Renderers and the UI use it to take local points to world or canvas units and on to
// pixels in one step.
#pragma once

#include "platform/core/Transform.h"
#include "platform/core/Vector.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace quodra {

struct Affine2 {
    float a = 1.0f, b = 0.0f;  // image of the x axis
    float c = 0.0f, d = 1.0f;  // image of the y axis
    float tx = 0.0f, ty = 0.0f;

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Directions: no translation.
    constexpr Vector2 ApplyLinear(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // (this * o)(p) = this(o(p)).
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    // How much lengths grow, on average over the two axes (exact for uniform scale).
    float MeanScale() const { return 0.5f * (std::hypot(a, b) + std::hypot(c, d)); }

    // Nothing when the map squashes everything onto a line or a point (a zero scale).
    std::optional<Affine2> Inverse() const {
        const float det = a * d - b * c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
        const float inv = 1.0f / det;
        const float ia = d * inv;
        const float ib = -b * inv;
        const float ic = -c * inv;
        const float id = a * inv;
        return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }

    static constexpr Affine2 Identity() { return {}; }
    static constexpr Affine2 Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static constexpr Affine2 Scale(Vector2 factors) { return Scale(factors.x, factors.y); }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotation(float degrees) {
        if (degrees == 0.0f) return {};
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Local position, rotation and scale of the transform, as Transform::TransformPoint
    // applies them (scale, then rotate, then move).
    static Affine2 Local(const Transform& t) {
        const Vector3 s = t.LocalScale();
        const Vector3 p = t.LocalPosition();
        return Translation(p.XY()) * Rotation(t.LocalRotation()) * Scale(s.x, s.y);
    }
    // Local to world, through every parent.
    static Affine2 World(const Transform& t) {
        const Affine2 local = Local(t);
        return t.Parent() ? World(*t.Parent()) * local : local;
    }
};

}  // namespace quodra
