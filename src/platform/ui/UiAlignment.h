// Where content sits inside a rectangle: text in its label, cells in their grid.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

enum class UiAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Horizontal 0 (left), 0.5 or 1 (right); vertical 0 (upper), 0.5 or 1 (lower).
constexpr Vector2 AlignmentFractions(UiAlignment alignment) {
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

}  // namespace quodra
