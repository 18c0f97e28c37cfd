// A 2D affine map (rotation, scale, translation) used to place UI elements: from an
// element's own space (origin at its pivot) to its canvas and on to screen pixels.
#pragma once

#include "platform/core/Vector.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace quodra {

struct Affine2D {
    // x' = a x + c y + tx,  y' = b x + d y + ty
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static Affine2D Translation(Vector2 offset) { return {1.0f, 0.0f, 0.0f, 1.0f, offset.x, offset.y}; }
    static Affine2D Scale(Vector2 factors) { return {factors.x, 0.0f, 0.0f, factors.y, 0.0f, 0.0f}; }
    // Counter-clockwise in a y-up space.
    static Affine2D Rotation(float degrees) {
        if (degrees == 0.0f) return {};
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0.0f, 0.0f};
    }

    // (this * other)(p) == this(other(p)): other is applied first.
    Affine2D operator*(const Affine2D& o) const {
        // Columns: the images of the x axis, of the y axis, and of the origin.
        return {a * o.a + c * o.b,      b * o.a + d * o.b,  //
                a * o.c + c * o.d,      b * o.c + d * o.d,  //
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // Nothing when the map squashes everything onto a line or a point (a zero scale).
    std::optional<Affine2D> Inverse() const {
        const float det = a * d - b * c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return std::nullopt;
        const float inv = 1.0f / det;
        const float ia = d * inv;
        const float ib = -b * inv;
        const float ic = -c * inv;
        const float id = a * inv;
        return Affine2D{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace quodra
