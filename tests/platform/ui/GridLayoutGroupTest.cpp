#include "platform/ui/GridLayoutGroup.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace quodra {
namespace {

using testing::UiWorld;

struct GridCase {
    const char* name;
    GridLayoutSettings settings;
    std::vector<Vector2> bottomLefts;  // of the active cells in child order, canvas units
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridLayoutTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLayoutTest, ActiveChildrenTakeTheirCellsInOrder) {
    const GridCase& c = GetParam();
    UiWorld world;
    // The grid fills a 1000 x 600 rect whose bottom-left is at (100, 200).
    GameObject* grid = world.Element("Grid", nullptr, {0, 0}, {0, 0}, {1000, 600}, {600, 500});
    grid->AddComponent<GridLayoutGroup>(c.settings);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 6; ++i) {
        GameObject* cell = world.Element("Cell" + std::to_string(i), &grid->GetTransform());
        RectTransform::Of(*cell).SetPivot({0.2f, 0.7f});  // any pivot: the cell is placed by its edges
        cells.push_back(&RectTransform::Of(*cell));
    }
    cells[2]->GetGameObject().SetActive(false);  // skipped, and the others close up
    cells.erase(cells.begin() + 2);

    world.ui.UpdateLayout();
    ASSERT_EQ(cells.size(), c.bottomLefts.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const UiRect r = cells[i]->CanvasRect();
        EXPECT_NEAR(r.x, c.bottomLefts[i].x, 1e-3f) << "cell " << i;
        EXPECT_NEAR(r.y, c.bottomLefts[i].y, 1e-3f) << "cell " << i;
        EXPECT_NEAR(r.width, c.settings.cellSize.x, 1e-3f);
        EXPECT_NEAR(r.height, c.settings.cellSize.y, 1e-3f);
    }
}

// Cells 100 x 50 with spacing (10, 5); the grid's top edge is at y = 800.
GridLayoutSettings Grid(GridCorner corner, GridConstraint constraint, int count, UiAlignment alignment,
                        GridAxis axis = GridAxis::Horizontal) {
    GridLayoutSettings s;
    s.cellSize = {100, 50};
    s.spacing = {10, 5};
    s.padding = {20, 0, 30, 0};
    s.startCorner = corner;
    s.startAxis = axis;
    s.constraint = constraint;
    s.constraintCount = count;
    s.childAlignment = alignment;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GridLayoutTest,
    ::testing::Values(
        // Three columns from the top-left, inside the padding (left 20, top 30).
        GridCase{"ThreeColumns",
                 Grid(GridCorner::UpperLeft, GridConstraint::FixedColumnCount, 3, UiAlignment::UpperLeft),
                 {{120, 720}, {230, 720}, {340, 720}, {120, 665}, {230, 665}}},
        // From the lower-right corner, the block of 3 x 2 cells still placed at the top-left.
        GridCase{"FromLowerRight",
                 Grid(GridCorner::LowerRight, GridConstraint::FixedColumnCount, 3, UiAlignment::UpperLeft),
                 {{340, 665}, {230, 665}, {120, 665}, {340, 720}, {230, 720}}},
        // Two rows filled column by column.
        GridCase{
            "TwoRowsVertical",
            Grid(GridCorner::UpperLeft, GridConstraint::FixedRowCount, 2, UiAlignment::UpperLeft, GridAxis::Vertical),
            {{120, 720}, {120, 665}, {230, 720}, {230, 665}, {340, 720}}},
        // Centred: the 320 x 105 block in the 980 x 570 padded area.
        GridCase{"CentredBlock",
                 Grid(GridCorner::UpperLeft, GridConstraint::FixedColumnCount, 3, UiAlignment::MiddleCenter),
                 {{450, 487.5f}, {560, 487.5f}, {670, 487.5f}, {450, 432.5f}, {560, 432.5f}}},
        // Flexible: as many columns as fit in 980 units (9), so one row here.
        GridCase{"FlexibleColumns",
                 Grid(GridCorner::UpperLeft, GridConstraint::Flexible, 1, UiAlignment::UpperLeft),
                 {{120, 720}, {230, 720}, {340, 720}, {450, 720}, {560, 720}}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quodra
