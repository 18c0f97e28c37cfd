/*
 * Checks how a RectTransform turns anchors, pivot, size delta and insets into a rect, and how that
 * rect stays in step with the object's Transform, the drawn quads and pointer hits. The table
 * tests call RectIn with a fixed parent rect, so they need no layout pass; the others build a
 * small hierarchy in a UiWorld and lay it out or draw it. Rects count y up from the bottom-left,
 * quads count y down from the top, and Transform positions are relative to a pivot. The last tests
 * cover SafeAreaFit, which sets anchors from a screen's safe area.
 */
#include "platform/ui/RectTransform.h"

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/ui/SafeAreaFit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quodra {
namespace {

using testing::ScreenScope;
using testing::UiWorld;

// Compares within a thousandth of a unit, since the rects come out of float arithmetic with
// fractions such as 0.3.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

void ExpectPoint(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The size is the anchor span plus sizeDelta, and the pivot sits at the same fraction between the
// anchors, moved by anchoredPosition. For StretchedAcrossPivotRight the anchors span x 350 to 850,
// so the width is 500; the pivot at the right end is 850 + 5 = 855, and the left edge is 855 - 500
// = 355.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 anchoredPosition;
    Vector2 sizeDelta;
    std::function<void(RectTransform&)> edit;  // applied after the values above
    UiRect expected;                           // in a parent rect at (100, 50), 1000 x 500
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RectLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayoutTest, RectComesFromAnchorsPivotSizeDeltaAndInsets) {
    const LayoutCase& c = GetParam();
    UiWorld world;
    RectTransform& rt = RectTransform::Of(*world.Element("Element"));
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetSizeDelta(c.sizeDelta);
    rt.SetAnchoredPosition(c.anchoredPosition);
    // Runs last, so insets start from the anchors, pivot and size already set; cases without an
    // edit leave the function empty.
    if (c.edit) c.edit(rt);
    ExpectRect(rt.RectIn({100.0f, 50.0f, 1000.0f, 500.0f}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayoutTest,
    ::testing::Values(
        LayoutCase{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {}, {500, 250, 200, 100}},
        LayoutCase{"Moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {200, 100}, {}, {530, 210, 200, 100}},
        LayoutCase{"StretchedWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {}, {110, 70, 980, 460}},
        LayoutCase{"TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {}, {110, 480, 100, 50}},
        LayoutCase{"StretchedAcrossPivotRight",
                   {0.25f, 0.5f},
                   {0.75f, 0.5f},
                   {1, 0},
                   {5, 5},
                   {0, 30},
                   {},
                   {355, 305, 500, 30}},
        LayoutCase{"Insets",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {0, 0},
                   [](RectTransform& rt) {
                       // Insets are distances inward from the parent's edges: left 10 and right 30
                       // turn x 100 to 1100 into 110 to 1070, which is a width of 960.
                       rt.SetLeftInset(10);
                       rt.SetRightInset(30);
                       rt.SetBottomInset(5);
                       rt.SetTopInset(15);
                   },
                   {110, 55, 960, 480}},
        LayoutCase{"InsetsWithOffCentrePivot",
                   {0, 0},
                   {1, 1},
                   {0, 1},
                   {0, 0},
                   {0, 0},
                   [](RectTransform& rt) {
                       // Right before left, with a pivot on the corner: neither the order of the
                       // calls nor the pivot may change the edges, 150 and 850.
                       rt.SetRightInset(250);
                       rt.SetLeftInset(50);
                   },
                   {150, 50, 700, 500}},
        LayoutCase{"CrossedInsetsCollapseAtThePivot",
                   {0, 0},
                   {1, 0},
                   {0.5f, 0},
                   {0, 0},
                   {0, 80},
                   [](RectTransform& rt) {
                       // The left edge would be at 800 and the right edge at 400. The width stops
                       // at 0 instead of going negative, and the rect ends up at 600, which is the
                       // pivot's fraction 0.5 between the two.
                       rt.SetLeftInset(700);
                       rt.SetRightInset(700);
                   },
                   {600, 50, 0, 80}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(RectTransformTest, InsetsReadBackAndMoveOnlyTheirOwnEdge) {
    UiWorld world;
    RectTransform& mask = RectTransform::Of(*world.Element("Mask", nullptr, {0, 0}, {1, 0}, {0, 40}));
    // Off centre on purpose of the check: if the inset only shrank the size by 120, the left edge
    // would move by 0.3 x 120 = 36 units. The setter has to shift the anchored position as well to
    // hold that edge still.
    mask.SetPivot({0.3f, 0.5f});
    const UiRect before = mask.CanvasRect();

    mask.SetRightInset(120);
    EXPECT_NEAR(mask.RightInset(), 120.0f, 1e-3f);
    // The offset is signed and the inset is not: an edge moved inward from the right anchor has a
    // negative offset.
    EXPECT_NEAR(mask.OffsetMax().x, -120.0f, 1e-3f);
    UiRect after = mask.CanvasRect();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.x + after.width, 1920.0f - 120.0f, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.height, before.height, 1e-3f);

    mask.SetLeftInset(10);
    EXPECT_NEAR(mask.LeftInset(), 10.0f, 1e-3f);
    EXPECT_NEAR(mask.RightInset(), 120.0f, 1e-3f);
    // The rect is read again, since the earlier one is a copy taken before the left inset changed.
    // Both insets now count: 1920 - 10 - 120 = 1790.
    after = mask.CanvasRect();
    EXPECT_NEAR(after.x, 10.0f, 1e-3f);
    EXPECT_NEAR(after.width, 1920.0f - 130.0f, 1e-3f);
}

TEST(RectTransformTest, TransformMirrorsThePivotAndItsMovesBecomeAnchoredMoves) {
    UiWorld world;
    GameObject* panel = world.Element("Panel", nullptr, {0, 0}, {1, 1}, {-200, -100});  // pivot at the centre
    GameObject* title = world.Element("Title", &panel->GetTransform(), {0, 1}, {0, 1}, {300, 80}, {200, -60});
    RectTransform& rt = RectTransform::Of(*title);
    // The local position compared next is measured from the parent's pivot, so the panel and the
    // title must both be laid out first.
    world.ui.UpdateLayout();

    // Pivot at (100 + 200, 1030 - 60) in the canvas; the panel's pivot is at (960, 540).
    ExpectPoint(title->GetTransform().LocalPosition().XY(), {300.0f - 960.0f, 970.0f - 540.0f});
    // World positions count from the canvas's centre and LocalToCanvas from its bottom-left
    // corner, hence the difference of (960, 540).
    ExpectPoint(title->GetTransform().Position().XY(), rt.LocalToCanvas().Apply({0, 0}) - Vector2{960, 540});

    // A tween moves the Transform: the anchored position and the rect follow at once.
    Vector3 local = title->GetTransform().LocalPosition();
    // The anchored position goes from (200, -60) to (250, -70), the same step as the local one,
    // with no layout call before the checks.
    title->GetTransform().SetLocalPosition({local.x + 50.0f, local.y - 10.0f, local.z});
    ExpectPoint(rt.AnchoredPosition(), {250.0f, -70.0f});
    ExpectRect(rt.CanvasRect(), {100.0f + 250.0f - 150.0f, 1030.0f - 70.0f - 40.0f, 300.0f, 80.0f});

    // A resize of the parent keeps the anchored position and moves the Transform.
    ScreenScope screen(2400, 1080);
    // The panel is now 2200 wide with its pivot at x 1200. The title's pivot stays at 100 + 250 =
    // 350 in the canvas, so only its local x changes, to -850.
    world.ui.UpdateLayout();
    ExpectPoint(rt.AnchoredPosition(), {250.0f, -70.0f});
    ExpectPoint(title->GetTransform().LocalPosition().XY(), {350.0f - 1200.0f, 960.0f - 540.0f});

    // Setting the anchored position moves the Transform without waiting for a layout.
    rt.SetAnchoredPosition({0.0f, 0.0f});
    // With a zero anchored position the pivot lies on the anchor, the panel's top-left corner at
    // (100, 1030).
    ExpectPoint(title->GetTransform().LocalPosition().XY(), {100.0f - 1200.0f, 1030.0f - 540.0f});
}

TEST(RectTransformTest, RotationAndScaleTurnTheDrawnQuadAboutThePivot) {
    UiWorld world;
    Image* image = world.Box("Card", {960, 540}, {100, 50});
    RectTransform& rt = RectTransform::Of(image->GetGameObject());
    rt.SetPivot({0.0f, 0.0f});  // the pivot at the bottom-left corner, still at (960, 540)
    // Set after the pivot, so the pivot's place is certain whatever the previous line did to the
    // position.
    rt.SetAnchoredPosition({960, 540});
    image->GetTransform().SetLocalRotation(90.0f);
    image->GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});

    const auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    // Scaled to 200 x 50, then turned a quarter counter-clockwise about (960, 540): the
    // top-left corner (0, 50) goes to (-50, 0), the bottom-right (200, 0) to (0, 200).
    // Screen y counts down from the top of the 1080-pixel window.
    ExpectPoint(quads[0].corners[0], {910.0f, 540.0f});
    // The top-right corner (200, 50) turns to (-50, 200), which is (910, 740) in the canvas and
    // 1080 - 740 = 340 on the screen.
    ExpectPoint(quads[0].corners[1], {910.0f, 340.0f});
    ExpectPoint(quads[0].corners[2], {960.0f, 340.0f});
    ExpectPoint(quads[0].corners[3], {960.0f, 540.0f});
    // The layout rect itself ignores the rotation and scale.
    ExpectRect(rt.CanvasRect(), {960, 540, 100, 50});
    const auto corners = rt.CanvasCorners();
    // The same corner as quads[0].corners[1], but with y counted up and at index 2: the canvas
    // corners are ordered differently from the drawn ones, so indices can't be carried over.
    ExpectPoint(corners[2], {910.0f, 740.0f});
}

TEST(RectTransformTest, ParentScaleCarriesToChildrenAndDisplayScaleOnlyToDrawing) {
    UiWorld world;
    Image* parent = world.Box("Parent", {500, 500}, {200, 200});
    Image* child = world.Box("Child", {0, 0}, {20, 20}, &parent->GetTransform());  // at the parent's bottom-left
    parent->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    // The child is 20 units wide, 10 after the parent's scale, and drawn at 20 again through the
    // display scale.
    RectTransform::Of(child->GetGameObject()).SetDisplayScale(2.0f);

    const auto quads = world.Draw();
    // The parent is drawn before its child, so quads[1] is the child.
    ASSERT_EQ(quads.size(), 2u);
    // The child's centre: 100 left of and below the parent's pivot, halved by the parent.
    ExpectPoint(quads[1].corners[3], {450.0f - 10.0f, 1080.0f - 450.0f + 10.0f});
    ExpectPoint(quads[1].corners[1], {450.0f + 10.0f, 1080.0f - 450.0f - 10.0f});
    // Hits ignore the display scale: a point 7 units from the centre (inside the drawn
    // 20-pixel square, outside the 10-pixel one that counts) misses the child.
    EXPECT_EQ(world.ui.Raycast({450.0f + 7.0f, 450.0f}).object, &parent->GetGameObject());
    // The child counts from x 445 to 455, so 453 is on it and 457 above is not. The parent, halved
    // to 450 to 550, has both points exactly on its bottom edge, and that edge counts as a hit.
    EXPECT_EQ(world.ui.Raycast({450.0f + 3.0f, 450.0f}).object, &child->GetGameObject());
}

TEST(RectTransformTest, NonFiniteValuesAreRefusedWithAWarning) {
    UiWorld world;
    RectTransform& rt = RectTransform::Of(*world.Element("Element"));
    LogCapture log;
    // The whole value is refused, including the finite 10: the size delta keeps both old
    // components. Each refused call logs one warning.
    rt.SetSizeDelta({std::nanf(""), 10.0f});
    rt.SetAnchoredPosition({INFINITY, 0.0f});
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
    EXPECT_EQ(rt.SizeDelta(), (Vector2{100.0f, 100.0f}));
    EXPECT_EQ(rt.AnchoredPosition(), (Vector2{0.0f, 0.0f}));
}

struct SafeAreaCase {
    const char* name;
    SafeArea area;
    int width;
    int height;
    // Empty when Apply must refuse the input and leave the panel's anchors alone.
    std::optional<SafeAreaFit::Anchors> anchors;
};

void PrintTo(const SafeAreaCase& c, std::ostream* os) { *os << c.name; }

class SafeAreaTest : public ::testing::TestWithParam<SafeAreaCase> {};

TEST_P(SafeAreaTest, AnchorsAreTheSafeAreaFractionsOrNothingChanges) {
    const SafeAreaCase& c = GetParam();
    UiWorld world;
    // Starts with anchors that no case expects as a result, so a refused call that still wrote
    // something would be noticed.
    RectTransform& panel = RectTransform::Of(*world.Element("Panel", nullptr, {0.2f, 0.2f}, {0.8f, 0.8f}, {0, 0}));
    const bool applied = SafeAreaFit::Apply(panel, c.area, c.width, c.height);
    EXPECT_EQ(applied, c.anchors.has_value());
    const SafeAreaFit::Anchors expected = c.anchors.value_or(SafeAreaFit::Anchors{{0.2f, 0.2f}, {0.8f, 0.8f}});
    ExpectPoint(panel.AnchorMin(), expected.min);
    ExpectPoint(panel.AnchorMax(), expected.max);
}

// The anchors are the safe area's edges divided by the screen size. For Notch the left is 120 /
// 2400 = 0.05 and the right (120 + 2160) / 2400 = 0.95. The last three cases are refused: a screen
// of zero width, which would mean dividing by zero, a negative edge and a width that is not a
// number.
INSTANTIATE_TEST_SUITE_P(
    Screens, SafeAreaTest,
    ::testing::Values(
        SafeAreaCase{"FullScreen", {0, 0, 2400, 1080}, 2400, 1080, SafeAreaFit::Anchors{{0, 0}, {1, 1}}},
        SafeAreaCase{
            "Notch", {120, 0, 2160, 1040}, 2400, 1080, SafeAreaFit::Anchors{{0.05f, 0.0f}, {0.95f, 1040.0f / 1080.0f}}},
        SafeAreaCase{"NoScreen", {0, 0, 10, 10}, 0, 1080, std::nullopt},
        SafeAreaCase{"Negative", {-10, 0, 100, 100}, 400, 400, std::nullopt},
        SafeAreaCase{"NotANumber", {0, 0, NAN, 100}, 400, 400, std::nullopt}),
    [](const ::testing::TestParamInfo<SafeAreaCase>& info) { return std::string(info.param.name); });

TEST(SafeAreaTest, AppliedToAFullScreenChildTheRectIsTheSafeArea) {
    UiWorld world;
    ScreenScope screen(2400, 1080);
    // This Apply overload gets no numbers and takes the area and size from Screen, so both are set
    // before it is called.
    Screen::SetSafeArea({120, 0, 2160, 1040});
    RectTransform& panel = RectTransform::Of(*world.Element("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}));
    ASSERT_TRUE(SafeAreaFit::Apply(panel));
    // The canvas is 2400 x 1080 units here, one unit per pixel.
    ExpectRect(panel.CanvasRect(), {120, 0, 2160, 1040});
}

}  // namespace
}  // namespace quodra
