/*
 * Checks how a canvas turns the window size into a scale and a size in its own units, and how that
 * reaches the quads drawn. It also covers the order of several canvases and the correction of bad
 * settings. The window size is replaced for the length of a scope, so the scale and size have to
 * be read while that scope is alive.
 */
#include "platform/ui/Canvas.h"

#include "UiTestSupport.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra {
namespace {

using testing::ScreenScope;
using testing::UiWorld;

// A window and canvas mode with the scale and canvas size expected from them, against a reference
// of 1920 x 1080. In the Expand cases match has no influence on the expected values.
struct ScaleCase {
    const char* name;
    int width;
    int height;
    CanvasScaleMode mode;
    float match;
    float scale;
    Vector2 size;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaleTest, ScaleAndCanvasSizeFollowTheWindow) {
    const ScaleCase& c = GetParam();
    UiWorld world;
    world.canvas->SetSettings({{1920.0f, 1080.0f}, c.mode, c.match, 0});
    ScreenScope screen(c.width, c.height);

    const float scale = world.canvas->ScaleFactor();
    const Vector2 size = world.canvas->Size();
    // The tolerance is relative because the expected scales run from 1/1920 to 1.25; a fixed one
    // would be too loose for the smallest.
    EXPECT_NEAR(scale, c.scale, c.scale * 1e-4f);
    EXPECT_NEAR(size.x, c.size.x, 0.05f);
    EXPECT_NEAR(size.y, c.size.y, 0.05f);
    EXPECT_TRUE(std::isfinite(scale) && scale > 0.0f);
    // The canvas always maps back onto the whole window.
    EXPECT_NEAR(size.x * scale, float(c.width), 1e-3f);
    EXPECT_NEAR(size.y * scale, float(c.height), 1e-3f);
    if (c.mode == CanvasScaleMode::Expand) {
        // The default mode keeps the whole reference layout on screen, whatever the aspect.
        EXPECT_GE(size.x, 1920.0f - 0.01f);
        EXPECT_GE(size.y, 1080.0f - 0.01f);
    }
}

// Expand takes the smaller ratio: for Tablet 1024 / 1920 = 0.533 beats 768 / 1080 = 0.711, and the
// height becomes 768 / 0.533 = 1440. Matching takes the width ratio at 0 and the height ratio at
// 1. Halfway it is their geometric mean, sqrt(1.25 * 1) = 1.118, not the average of 1.125.
INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasScaleTest,
    ::testing::Values(
        ScaleCase{"Reference", 1920, 1080, CanvasScaleMode::Expand, 0.5f, 1.0f, {1920, 1080}},
        ScaleCase{"WidePhone", 2400, 1080, CanvasScaleMode::Expand, 0.5f, 1.0f, {2400, 1080}},
        ScaleCase{"Tablet", 1024, 768, CanvasScaleMode::Expand, 0.5f, 1024.0f / 1920.0f, {1920, 1440}},
        ScaleCase{"OnePixel", 1, 1, CanvasScaleMode::Expand, 0.5f, 1.0f / 1920.0f, {1920, 1920}},
        ScaleCase{
            "TabletByHeight", 1024, 768, CanvasScaleMode::MatchWidthOrHeight, 1.0f, 768.0f / 1080.0f, {1440, 1080}},
        ScaleCase{"WidePhoneByWidth", 2400, 1080, CanvasScaleMode::MatchWidthOrHeight, 0.0f, 1.25f, {1920, 864}},
        ScaleCase{"WidePhoneHalfway",
                  2400,
                  1080,
                  CanvasScaleMode::MatchWidthOrHeight,
                  0.5f,
                  std::sqrt(1.25f),
                  {2400 / std::sqrt(1.25f), 1080 / std::sqrt(1.25f)}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(CanvasTest, AOnePixelWindowDrawsFiniteQuadsEvenForCollapsedRects) {
    UiWorld world;
    ScreenScope screen(1, 1);
    GameObject* full = world.Element("Full", nullptr, {0, 0}, {1, 1}, {0, 0});
    full->AddComponent<Image>();
    // Insets larger than the canvas: the rect collapses to zero size, never negative.
    GameObject* collapsed = world.Element("Collapsed", nullptr, {0, 0}, {1, 1}, {-5000, -5000});
    collapsed->AddComponent<Image>();
    // The canvas is 1920 units on each side in this window, far less than the 5000 taken off.
    EXPECT_EQ(RectTransform::Of(*collapsed).Size(), (Vector2{0, 0}));

    const auto quads = world.Draw();
    // The collapsed image still yields a quad, so its corners are checked for finite values too.
    ASSERT_EQ(quads.size(), 2u);
    // The stretched image covers the one pixel exactly.
    const std::array<Vector2, 4> pixel{Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(quads[0].corners[i].x, pixel[i].x, 1e-4f);
        EXPECT_NEAR(quads[0].corners[i].y, pixel[i].y, 1e-4f);
    }
    for (const auto& quad : quads)
        for (const Vector2& corner : quad.corners) EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
}

TEST(CanvasTest, CanvasesDrawAndStackBySortingOrderThenCreation) {
    UiWorld world;  // its canvas has order 0
    Canvas* top = GameObject::Create("Top")->AddComponent<Canvas>(CanvasSettings{.sortingOrder = 5});
    Canvas* middle = GameObject::Create("Middle")->AddComponent<Canvas>();
    Canvas* bottom = GameObject::Create("Bottom")->AddComponent<Canvas>(CanvasSettings{.sortingOrder = -1});
    // A canvas inside another is part of it, not a root of its own.
    GameObject::Create("Nested", &middle->GetTransform())->AddComponent<Canvas>();

    // Lowest order comes first. The world's canvas and middle both have order 0, so the one
    // created earlier leads. Nested is left out.
    EXPECT_EQ(world.ui.Canvases(), (std::vector<Canvas*>{bottom, world.canvas, middle, top}));
}

TEST(CanvasTest, BadSettingsAreCorrectedWithAWarning) {
    UiWorld world;
    LogCapture log;
    world.canvas->SetSettings({{0.0f, 1080.0f}, CanvasScaleMode::MatchWidthOrHeight, 3.0f, 0});
    // One warning for each bad value: the zero width is raised to 1, and the match of 3 is clamped
    // to 1. The valid height causes none.
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
    EXPECT_EQ(world.canvas->Settings().referenceResolution.x, 1.0f);
    EXPECT_EQ(world.canvas->Settings().matchWidthOrHeight, 1.0f);
    EXPECT_GT(world.canvas->ScaleFactor(), 0.0f);
}

}  // namespace
}  // namespace quodra
