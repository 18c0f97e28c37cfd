// Arranges the active children of its object in a grid of equal cells, in child order.
// Each child gets top-left anchors, the cell size as its size and the anchored position
// of its cell; its pivot, rotation and scale are left alone (cells can pop in by scale).
// The UiSystem applies it at every layout pass; Arrange applies it at once.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/ui/UiAlignment.h"

namespace quodra {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };  // which way the cells fill first
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

struct GridPadding {  // canvas units, inwards from each edge
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

struct GridLayoutSettings {
    Vector2 cellSize{100.0f, 100.0f};  // canvas units
    Vector2 spacing;                   // canvas units between cells
    GridPadding padding;
    GridCorner startCorner = GridCorner::UpperLeft;  // where the first cell goes
    GridAxis startAxis = GridAxis::Horizontal;
    UiAlignment childAlignment = UiAlignment::UpperLeft;   // the block of cells inside the padded rect
    GridConstraint constraint = GridConstraint::Flexible;  // Flexible: as many columns as fit
    int constraintCount = 2;                               // columns or rows of a fixed constraint, 1 or more
};

class GridLayoutGroup : public Component {
public:
    explicit GridLayoutGroup(GridLayoutSettings settings = {});

    const GridLayoutSettings& Settings() const { return m_settings; }
    // A negative cell size or a constraint count below 1 is corrected, with a warning.
    void SetSettings(GridLayoutSettings settings);

    // Lays the children out now for this object's current rect.
    void Arrange();
    // Lays them out for a rect of this size (canvas units).
    void ArrangeIn(Vector2 size);

private:
    GridLayoutSettings m_settings;
};

}  // namespace quodra
