/*
 * Tests the carousel in two stages: the arithmetic that turns a scroll position into item indices
 * and places on the strip, then the view that puts reused cells at those places. The layout tests
 * need no runtime; the view tests build objects inside a TestRuntime and drive them through
 * UpdateContents and UpdatePosition. NumberCell counts the content it receives, so a test can tell
 * a rebind from a mere move. View and cells write to one context per view, whose journal shows the
 * order of initialization.
 */
#include "platform/ui/CarouselView.h"

#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/ui/CarouselCell.h"
#include "platform/ui/CarouselLayout.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace quodra {
namespace {

// --- layout ---

struct LayoutCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    int count;
    // Measured in items: 3.5 is halfway between items 3 and 4.
    float position;
    bool loop;
    // Ordered by place, lowest first, which is not index order once a loop wraps.
    std::vector<CarouselPlace> expected;
    // This and the offset come last so that a case can leave them out.
    float interval = 0.25f;
    float offset = 0.5f;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Its cases are registered as Cases/CarouselLayoutTest, apart from the plain tests that share the
// suite name.
class CarouselLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CarouselLayoutTest, VisibleItemsStandAtTheirPlaces) {
    const LayoutCase& c = GetParam();
    const CarouselLayout layout{c.interval, c.offset, c.loop};
    const std::vector<CarouselPlace> visible = layout.Visible(c.count, c.position);
    // Stops the test on a size mismatch, since the loop indexes both lists.
    ASSERT_EQ(visible.size(), c.expected.size());
    for (std::size_t i = 0; i < visible.size(); ++i) {
        EXPECT_EQ(visible[i].index, c.expected[i].index) << "slot " << i;
        EXPECT_NEAR(visible[i].place, c.expected[i].place, 1e-5f) << "slot " << i;
    }
}

// An item's place is offset + (index - position) * interval, and it is visible from 0 to 1 with
// both ends included. At position 3.5, item 2 stands at 0.5 - 1.5 * 0.25 = 0.125, while item 1
// would be at -0.125 and is dropped. In a loop of ten, position 9.5 puts item 0 half an item
// ahead, at 0.625, and position -0.5 gives the same strip. An interval of zero yields no items.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarouselLayoutTest,
    ::testing::Values(
        LayoutCase{"OnAnItem", 10, 3.0f, false, {{1, 0.0f}, {2, 0.25f}, {3, 0.5f}, {4, 0.75f}, {5, 1.0f}}},
        LayoutCase{"BetweenItems", 10, 3.5f, false, {{2, 0.125f}, {3, 0.375f}, {4, 0.625f}, {5, 0.875f}}},
        LayoutCase{"FirstWithoutLoop", 10, 0.0f, false, {{0, 0.5f}, {1, 0.75f}, {2, 1.0f}}},
        LayoutCase{"LastWithoutLoop", 5, 4.0f, false, {{2, 0.0f}, {3, 0.25f}, {4, 0.5f}}},
        LayoutCase{
            "LoopWrapsBeforeTheFirst", 10, 0.0f, true, {{8, 0.0f}, {9, 0.25f}, {0, 0.5f}, {1, 0.75f}, {2, 1.0f}}},
        LayoutCase{"LoopWrapsAfterTheLast", 10, 9.5f, true, {{8, 0.125f}, {9, 0.375f}, {0, 0.625f}, {1, 0.875f}}},
        LayoutCase{"LoopNegativePosition", 10, -0.5f, true, {{8, 0.125f}, {9, 0.375f}, {0, 0.625f}, {1, 0.875f}}},
        // Five slots, three items: each shows once, at its nearest place.
        LayoutCase{"LoopFewerItemsThanSlots", 3, 0.0f, true, {{2, 0.25f}, {0, 0.5f}, {1, 0.75f}}},
        LayoutCase{"LoopTwoItemsBetween", 2, 0.5f, true, {{0, 0.375f}, {1, 0.625f}}},
        LayoutCase{"OneItem", 1, 0.0f, true, {{0, 0.5f}}},
        LayoutCase{"Empty", 0, 0.0f, true, {}},
        LayoutCase{"OffsetAtTheLeftEdge", 4, 1.0f, false, {{1, 0.0f}, {2, 0.5f}, {3, 1.0f}}, 0.5f, 0.0f},
        LayoutCase{"NoInterval", 4, 1.0f, false, {}, 0.0f}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// An interval of 0.25 has places at 0, 0.25, 0.5, 0.75 and 1, hence five cells; the item count
// caps the result.
TEST(CarouselLayoutTest, CellsEnoughForAFullStripButNeverMoreThanTheItems) {
    EXPECT_EQ((CarouselLayout{0.25f}.CellCount(10)), 5);
    EXPECT_EQ((CarouselLayout{0.3f}.CellCount(10)), 5);  // 3.33 items wide: four whole ones and two halves
    EXPECT_EQ((CarouselLayout{0.25f}.CellCount(3)), 3);
    EXPECT_EQ((CarouselLayout{0.25f}.CellCount(0)), 0);
}

// Wrap brings a value into the range from 0 up to but not including the count, where the %
// operator would keep the sign: -7 gives 2, not -1. Nearest gives the signed shortest way round,
// so 8 forward in a loop of ten becomes 2 back.
TEST(CarouselLayoutTest, WrappingIsAModuloForNegativeValuesToo) {
    EXPECT_FLOAT_EQ(CarouselLayout::Wrap(-0.5f, 3), 2.5f);
    EXPECT_FLOAT_EQ(CarouselLayout::Wrap(-3.0f, 3), 0.0f);
    EXPECT_FLOAT_EQ(CarouselLayout::Wrap(7.25f, 3), 1.25f);
    EXPECT_FLOAT_EQ(CarouselLayout::Wrap(-1e-8f, 3), 0.0f);  // not 3, which rounding would give
    EXPECT_EQ(CarouselLayout::Wrap(-1, 3), 2);
    EXPECT_EQ(CarouselLayout::Wrap(-7, 3), 2);
    EXPECT_EQ(CarouselLayout::Wrap(5, 5), 0);
    EXPECT_FLOAT_EQ(CarouselLayout::Nearest(8.0f, 10), -2.0f);
    EXPECT_FLOAT_EQ(CarouselLayout::Nearest(-9.5f, 10), 0.5f);
}

// --- view ---

struct Shared {
    int cellsInitialized = 0;
    std::vector<std::string> journal;
};

// Shows an int; counts what the view asks of it.
class NumberCell : public CarouselCell<int, Shared> {
public:
    // Uses the context at once, so the view must have handed it over before this call.
    void Initialize() override {
        ++Context()->cellsInitialized;
        Context()->journal.push_back("cell initialized");
    }
    void UpdateContent(const int& item) override {
        ++contents;
        shown = item;
    }
    void UpdatePosition(float position) override { place = position; }

    int contents = 0;
    // No test binds -1 or expects it as a place, so a cell that was never filled or placed stands
    // out.
    int shown = -1;
    float place = -1.0f;
};

// Makes the view's update methods callable from tests and gives access to its cells as NumberCell.
class NumberView : public CarouselView<int, Shared> {
public:
    using CarouselView::Cells;
    using CarouselView::Refresh;
    using CarouselView::UpdateContents;
    using CarouselView::UpdatePosition;

    // The cast is unchecked and relies on the template putting a NumberCell on each root.
    std::vector<NumberCell*> Made() const {
        std::vector<NumberCell*> cells;
        for (const auto& cell : Cells()) cells.push_back(static_cast<NumberCell*>(cell.Get()));
        return cells;
    }
    std::vector<NumberCell*> Visible() const {
        std::vector<NumberCell*> cells = Made();
        std::erase_if(cells, [](NumberCell* c) { return !c->IsVisible(); });
        return cells;
    }
    // Total binds over all cells, hidden ones included, so the difference between two calls is the
    // number of binds in between.
    int Contents() const {
        int total = 0;
        for (NumberCell* cell : Made()) total += cell->contents;
        return total;
    }

    // Public so that a test can swap it before the first cell is made.
    Template m_template{"Number", [](Transform* parent) {
                            GameObject* root = GameObject::Create("Number", parent);
                            root->AddComponent<NumberCell>();
                            return root;
                        }};

protected:
    void Initialize() override { Context()->journal.push_back("view initialized"); }
    const Template& CellTemplate() const override { return m_template; }
};

// Values start at 100 so that an item can't be mistaken for its index.
std::vector<int> Items(int count) {
    std::vector<int> items;
    for (int i = 0; i < count; ++i) items.push_back(100 + i);
    return items;
}

TEST(CarouselViewTest, CellsAreMadeOnceAndReboundOnlyWhenTheirItemChanges) {
    testing::TestRuntime runtime;
    NumberView* view = GameObject::Create("View")->AddComponent<NumberView>();
    GameObject* container = GameObject::Create("Strip", &view->GetTransform());
    // Cells go under this transform rather than directly under the view, as the child count below
    // confirms.
    view->m_cellContainer = &container->GetTransform();

    view->UpdateContents(Items(10));
    EXPECT_EQ(view->Made().size(), 3u);  // items 0-2 from the first item on
    EXPECT_EQ(view->Contents(), 3);
    // Sweep across every item: each enters the strip once, so it is bound once.
    for (int step = 0; step <= 90; ++step) view->UpdatePosition(float(step) / 10.0f);
    EXPECT_EQ(view->Made().size(), 5u);
    EXPECT_EQ(view->Contents(), 10);
    EXPECT_EQ(view->Context()->cellsInitialized, 5);
    EXPECT_EQ(container->GetTransform().ChildCount(), 5);

    view->UpdatePosition(5.0f);
    // Default settings here must match the view's defaults, or the places would differ.
    const CarouselLayout layout;
    const std::vector<CarouselPlace> expected = layout.Visible(10, 5.0f);
    std::vector<NumberCell*> visible = view->Visible();
    ASSERT_EQ(visible.size(), expected.size());
    for (const CarouselPlace& p : expected) {
        const auto it =
            std::find_if(visible.begin(), visible.end(), [&p](NumberCell* c) { return c->Index() == p.index; });
        ASSERT_NE(it, visible.end()) << "item " << p.index;
        EXPECT_EQ((*it)->shown, 100 + p.index);
        EXPECT_FLOAT_EQ((*it)->place, p.place);
        EXPECT_EQ((*it)->Context(), view->Context());
    }

    // Out of range: hidden, showing nothing.
    view->UpdatePosition(8.5f);
    EXPECT_EQ(view->Visible().size(), 3u);  // items 7-9
    for (NumberCell* cell : view->Made()) {
        EXPECT_EQ(cell->GetGameObject().ActiveSelf(), cell->IsVisible());
        if (!cell->IsVisible()) {
            // A hidden cell gives up its index.
            EXPECT_EQ(cell->Index(), -1);
        }
    }
    // Refresh rebinds the three visible cells although their items are the same; UpdatePosition
    // does not.
    const int before = view->Contents();
    view->Refresh();
    EXPECT_EQ(view->Contents(), before + 3);
    view->UpdatePosition(8.5f);
    EXPECT_EQ(view->Contents(), before + 3);  // placing again binds nothing
}

// Later siblings draw on top, so sibling order is checked from the farthest cell to the nearest.
TEST(CarouselViewTest, TheCellNearestTheOffsetDrawsLastAndTheFarthestFirst) {
    testing::TestRuntime runtime;
    NumberView* view = GameObject::Create("View")->AddComponent<NumberView>();
    // A child that is not a cell; it must stay first, behind all cells.
    GameObject::Create("Backdrop", &view->GetTransform());
    view->UpdateContents(Items(10));

    auto order = [view] {
        std::vector<int> indices;
        for (Transform* child : view->GetTransform().Children())
            if (auto* cell = child->GetGameObject().GetComponent<NumberCell>(); cell && cell->IsVisible())
                indices.push_back(cell->Index());
        return indices;
    };
    // Distances from the offset are 0.5, 0.25, 0, 0.25 and 0.5; on a tie the lower index comes
    // first.
    view->UpdatePosition(2.0f);  // items 0-4 at 0, 0.25, 0.5, 0.75, 1
    EXPECT_EQ(order(), (std::vector<int>{0, 4, 1, 3, 2}));
    // Distances are 0.45, 0.2, 0.05 and 0.3, so item 4 now draws before item 2.
    view->UpdatePosition(2.8f);  // items 1-4 at 0.05, 0.3, 0.55, 0.8
    EXPECT_EQ(order(), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(view->GetTransform().GetChild(0)->GetGameObject().Name(), "Backdrop");
}

TEST(CarouselViewTest, ALoopOfFewItemsShowsEachOnce) {
    testing::TestRuntime runtime;
    NumberView* view = GameObject::Create("View")->AddComponent<NumberView>();
    view->m_loop = true;
    view->UpdateContents(Items(3));
    // Positions 0 to 3 in steps of 0.05, one full turn of the loop.
    for (int step = 0; step <= 60; ++step) {
        view->UpdatePosition(float(step) / 20.0f);
        std::set<int> shown;
        // The insert fails if two visible cells hold the same index.
        for (NumberCell* cell : view->Visible()) EXPECT_TRUE(shown.insert(cell->Index()).second) << step;
    }
    EXPECT_EQ(view->Made().size(), 3u);
}

TEST(CarouselViewTest, AnEmptyListHidesEveryCellAndKeepsThem) {
    testing::TestRuntime runtime;
    NumberView* view = GameObject::Create("View")->AddComponent<NumberView>();
    view->UpdateContents(Items(10));
    view->UpdatePosition(2.0f);
    ASSERT_EQ(view->Visible().size(), 5u);

    view->UpdateContents({});
    EXPECT_TRUE(view->Visible().empty());
    for (NumberCell* cell : view->Made()) EXPECT_EQ(cell->Index(), -1);

    // A shorter list comes back on the cells already made, each refreshed.
    view->UpdateContents({7, 8});
    // Items 0 and 1 stand at 0.5 and 0.75; the other three cells stay hidden.
    view->UpdatePosition(0.0f);
    EXPECT_EQ(view->Made().size(), 5u);
    std::vector<int> shown;
    for (NumberCell* cell : view->Visible()) shown.push_back(cell->shown);
    // Cells may be reused in another order than the items, so only the set of values counts.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{7, 8}));
}

TEST(CarouselViewTest, InitializeRunsOnceBeforeTheFirstCellOrAtStart) {
    testing::TestRuntime runtime;
    NumberView* early = GameObject::Create("Early")->AddComponent<NumberView>();
    // Updating before any frame has run forces the view to initialize ahead of its first cell.
    early->UpdateContents(Items(1));
    EXPECT_EQ(early->Context()->journal, (std::vector<std::string>{"view initialized", "cell initialized"}));
    runtime.Step(2);
    EXPECT_EQ(early->Context()->journal.size(), 2u);

    NumberView* late = GameObject::Create("Late")->AddComponent<NumberView>();
    EXPECT_TRUE(late->Context()->journal.empty());
    // With no content given, the first frame initializes the view and makes no cell.
    runtime.Step();
    EXPECT_EQ(late->Context()->journal, (std::vector<std::string>{"view initialized"}));
    EXPECT_NE(late->Context(), early->Context());
}

TEST(CarouselViewTest, ATemplateWithoutACellIsReportedOnce) {
    testing::TestRuntime runtime;
    LogCapture log;
    NumberView* view = GameObject::Create("View")->AddComponent<NumberView>();
    view->m_template = Template("Plain", [](Transform* parent) { return GameObject::Create("Plain", parent); });
    view->UpdateContents(Items(10));
    // A second update with the same bad template must not log again.
    view->UpdatePosition(1.0f);
    EXPECT_TRUE(view->Made().empty());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    runtime.Step();
    EXPECT_EQ(view->GetTransform().ChildCount(), 0);  // what the template made goes
}

}  // namespace
}  // namespace quodra
