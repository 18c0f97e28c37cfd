// An axis-aligned rectangle of the UI: (x, y) is its bottom-left corner, y goes up, as in
// canvas space. Canvas units unless a declaration says otherwise.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The point at fractions (0-1) of the width and height, e.g. a pivot.
    constexpr Vector2 PointAt(Vector2 fraction) const { return {x + width * fraction.x, y + height * fraction.y}; }
    // Edges included, so a zero-sized rectangle still contains its own point.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const UiRect&) const = default;
};

}  // namespace quodra
