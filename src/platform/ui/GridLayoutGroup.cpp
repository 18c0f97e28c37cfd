/*
 * Places the active children of an object in a grid of equal cells. ArrangeIn first settles the
 * columns and rows from the constraint, then cuts them down to what the children use, aligns that
 * block inside the padding and sets each child's anchors, size and position. SetSettings corrects
 * bad values beforehand, so the arithmetic here can count on cell sizes of 0 or more and a
 * constraint count of at least 1.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

// Rounds up for positive b: 7 children in lines of 3 give 9 / 3 = 3 lines.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// How many cells fit along a side of this length.
int CellsThatFit(float length, float cell, float spacing) {
    const float step = cell + spacing;
    if (!(step > 0.0f)) return INT_MAX;
    // n cells have n - 1 gaps, so one spacing is added to the length: 320 with cells of 100 and
    // spacing 10 gives 330 / 110 = 3. The small extra keeps a rounding error from losing an exact
    // fit.
    const float fit = std::floor((length + spacing + 0.001f) / step);
    // The limit is tested before the cast, which would be undefined for a value too large for int.
    // At least one cell is reported even when none fits.
    return fit >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(fit));
}

}  // namespace

GridLayoutGroup::GridLayoutGroup(GridLayoutSettings settings) { SetSettings(settings); }

void GridLayoutGroup::SetSettings(GridLayoutSettings settings) {
    // The negated test also catches NaN, which is then replaced by 0 below.
    if (!(settings.cellSize.x >= 0.0f && settings.cellSize.y >= 0.0f)) {
        Log::Warning("GridLayoutGroup: cell size (" + NumberText(settings.cellSize.x) + ", " +
                     NumberText(settings.cellSize.y) + ") is negative; using 0 there");
        settings.cellSize = {std::max(0.0f, std::isnan(settings.cellSize.x) ? 0.0f : settings.cellSize.x),
                             std::max(0.0f, std::isnan(settings.cellSize.y) ? 0.0f : settings.cellSize.y)};
    }
    if (settings.constraintCount < 1) {
        Log::Warning("GridLayoutGroup: constraint count " + std::to_string(settings.constraintCount) +
                     " is below 1; using 1");
        settings.constraintCount = 1;
    }
    m_settings = settings;
}

void GridLayoutGroup::Arrange() { ArrangeIn(RectTransform::Of(GetGameObject()).Size()); }

void GridLayoutGroup::ArrangeIn(Vector2 size) {
    std::vector<RectTransform*> cells;
    for (Transform* child : GetTransform().Children()) {
        GameObject& object = child->GetGameObject();
        // Inactive children are left out of the count, so they leave no gap in the grid.
        if (object.IsAlive() && object.ActiveSelf()) cells.push_back(&RectTransform::Of(object));
    }
    const int count = static_cast<int>(cells.size());
    if (count == 0) return;

    const GridLayoutSettings& s = m_settings;
    const GridPadding& pad = s.padding;
    const Vector2 inner{size.x - pad.left - pad.right, size.y - pad.top - pad.bottom};

    int columns = 1;
    int rows = 1;
    switch (s.constraint) {
        case GridConstraint::FixedColumnCount:
            columns = s.constraintCount;
            rows = CeilDiv(count, columns);
            break;
        case GridConstraint::FixedRowCount:
            rows = s.constraintCount;
            columns = CeilDiv(count, rows);
            break;
        case GridConstraint::Flexible:
            columns = CellsThatFit(inner.x, s.cellSize.x, s.spacing.x);
            rows = CellsThatFit(inner.y, s.cellSize.y, s.spacing.y);
            break;
    }

    // The cells actually used, and how many go along the axis filled first.
    int usedColumns = 0;
    int usedRows = 0;
    int perLine = 0;
    if (s.startAxis == GridAxis::Horizontal) {
        // Clamping to the child count also tames the INT_MAX that CellsThatFit may return. Rows
        // beyond those that fit do not count for the block, yet their children are still placed.
        perLine = std::clamp(columns, 1, count);
        usedColumns = perLine;
        usedRows = std::clamp(rows, 1, CeilDiv(count, perLine));
    } else {
        // Filling downward can use fewer columns than the fixed count: 4 children with 3 columns
        // give 2 rows, so 2 per line and just 2 columns.
        perLine = std::clamp(rows, 1, count);
        usedRows = perLine;
        usedColumns = std::clamp(columns, 1, CeilDiv(count, perLine));
    }

    // Three columns of 100 with spacing 10 make a block 320 wide, without a gap after the last.
    const Vector2 block{usedColumns * s.cellSize.x + (usedColumns - 1) * s.spacing.x,
                        usedRows * s.cellSize.y + (usedRows - 1) * s.spacing.y};
    const Vector2 align = AlignmentFractions(s.childAlignment);
    // Distances of the block's left edge from the rect's left and its top from the top.
    const float startLeft = pad.left + (inner.x - block.x) * align.x;
    const float startTop = pad.top + (inner.y - block.y) * align.y;
    const bool fromRight = s.startCorner == GridCorner::UpperRight || s.startCorner == GridCorner::LowerRight;
    const bool fromBottom = s.startCorner == GridCorner::LowerLeft || s.startCorner == GridCorner::LowerRight;

    for (int i = 0; i < count; ++i) {
        // With 3 per line, child 5 goes to column 2, row 1 when filling across, and to column 1,
        // row 2 when filling down.
        int column = s.startAxis == GridAxis::Horizontal ? i % perLine : i / perLine;
        int row = s.startAxis == GridAxis::Horizontal ? i / perLine : i % perLine;
        // Mirrors the index within the used columns: of 3, column 0 becomes 2. Rows are mirrored
        // likewise for the lower corners.
        if (fromRight) column = usedColumns - 1 - column;
        if (fromBottom) row = usedRows - 1 - row;
        const float left = startLeft + (s.cellSize.x + s.spacing.x) * static_cast<float>(column);
        const float top = startTop + (s.cellSize.y + s.spacing.y) * static_cast<float>(row);

        RectTransform& cell = *cells[static_cast<std::size_t>(i)];
        const Vector2 pivot = cell.Pivot();
        // With both anchors at the parent's top-left corner, the size delta is the cell's size
        // itself and the position is measured from that corner.
        cell.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        cell.SetSizeDelta(s.cellSize);
        // The position is that of the pivot, with y upward, hence the minus. A 100 by 100 cell
        // with a centred pivot at left 110, top 0 gets (160, -50).
        cell.SetAnchoredPosition({left + pivot.x * s.cellSize.x, -(top + (1.0f - pivot.y) * s.cellSize.y)});
    }
}

}  // namespace quodra
