/*
 * Checks a frame-time overlay from its numbers to its pixels. Label height and label text are
 * tested on plain values, and the smoothing by stepping the runtime with chosen frame lengths. The
 * drawing tests read the quads and commands of a rendered frame; where the exact text matters, 400
 * equal frames pass first so that the smoothed time has settled.
 */
#include "services/FPSDisplay.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"
#include "platform/ui/UiTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::ScreenScope;

constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

TEST(FPSDisplayTest, TheLabelIsTwoSeventyFifthsOfTheScreenHeightInWholePixels) {
    struct Case {
        int screenHeight;
        int labelHeight;
    };
    // The fraction is dropped, not rounded: 1080 * 2 / 75 = 28.8 gives 28, and 37 * 2 / 75, about
    // 0.99, gives 0.
    for (const Case& c : {Case{2400, 64}, Case{1080, 28}, Case{75, 2}, Case{37, 0}})
        EXPECT_EQ(FPSDisplay::LabelHeight(c.screenHeight), c.labelHeight) << c.screenHeight;
}

TEST(FPSDisplayTest, TextShowsMillisecondsWithOneDecimalAndWholeFramesPerSecond) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Both numbers come from the same time: 0.008 s is 8.0 ms, and 1 / 0.008 is 125 fps.
    for (const Case& c : {Case{1.0f / 60.0f, "16.7 ms (60 fps)"}, Case{1.0f / 30.0f, "33.3 ms (30 fps)"},
                          Case{0.1f, "100.0 ms (10 fps)"}, Case{0.008f, "8.0 ms (125 fps)"}})
        EXPECT_EQ(FPSDisplay::LabelFor(c.seconds), c.text) << c.seconds;
}

TEST(FPSDisplayTest, SmoothsTheRealFrameTimeByATenthPerFrame) {
    testing::TestRuntime runtime;
    FPSDisplay* display = GameObject::Create("Fps")->AddComponent<FPSDisplay>(kGreen);
    Time::SetTimeScale(0.0);  // real frame time, not game time
    runtime.Step(1, 0.02);
    // The smoothed time starts at 0 and gains a tenth of the gap: 0.02 * 0.1 = 0.002, then 0.002 +
    // (0.02 - 0.002) * 0.1 = 0.0038.
    EXPECT_NEAR(display->SmoothedFrameTime(), 0.002f, 1e-7f);
    runtime.Step(1, 0.02);
    EXPECT_NEAR(display->SmoothedFrameTime(), 0.0038f, 1e-7f);
    // A steady 1/60 s frame settles on 60 fps.
    runtime.Step(400, 1.0 / 60.0);
    // Each frame leaves nine tenths of the gap, and 0.9 to the power of 400 is about 5e-19, so
    // only float rounding is left.
    EXPECT_NEAR(display->SmoothedFrameTime(), 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(display->Label(), "16.7 ms (60 fps)");
}

// A display on a 1080x2400 portrait screen, drawn through the render system.
struct OverlayRig {
    // The member order matters: the screen size is set before the runtime starts, and the render
    // system is installed before the display is created.
    ScreenScope screen{1080, 2400};
    testing::TestRuntime runtime;
    RenderSystem& render = runtime->Install<RenderSystem>();
    FPSDisplay* display = GameObject::Create("Fps")->AddComponent<FPSDisplay>(kGreen);

    std::vector<testing::Quad> Drawn() { return testing::Quads(render.Frame()); }
};

TEST(FPSDisplayTest, DrawsItsTextAtTheTopLeftAtTheLabelHeightInItsColour) {
    OverlayRig rig;
    rig.runtime.Step(400, 1.0 / 60.0);
    const std::vector<testing::Quad> quads = rig.Drawn();
    ASSERT_EQ(quads.size(), 1u);
    const testing::Quad& q = quads[0];
    ASSERT_EQ(rig.render.Frame().Commands().size(), 1u);
    const Texture* texture = rig.render.Frame().Commands()[0].texture;
    ASSERT_NE(texture, nullptr);

    // The text rendered at 64 pixels, the label height of a 2400-pixel screen.
    Font* font = FontLibrary::Get(FontLibrary::DefaultFont);
    ASSERT_NE(font, nullptr);
    TextRasterizer::Request request;
    request.font = font;
    request.text = "16.7 ms (60 fps)";
    request.pixelSize = 64;
    const TextRasterizer::Size size = TextRasterizer::Measure(request);
    // One pixel less must give another width; otherwise the match below would not prove that 64
    // was used.
    request.pixelSize = 63;
    ASSERT_NE(TextRasterizer::Measure(request).width, size.width);
    EXPECT_EQ(texture->Width(), size.width);
    EXPECT_EQ(texture->Height(), size.height);

    // Corners 0 and 2 are opposite ones, so the quad has the texture's own size and the text is
    // not scaled.
    EXPECT_EQ(q.corners[0], (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(q.corners[2], (Vector2{float(size.width), float(size.height)}));
    for (const Color& c : q.colors) EXPECT_EQ(c, kGreen);
}

TEST(FPSDisplayTest, RendersTheTextAgainOnlyWhenItChanges) {
    OverlayRig rig;
    rig.runtime.Step(400, 1.0 / 60.0);
    // How many texts were rendered while settling is not fixed here, so later counts are compared
    // with this one.
    const int settled = rig.display->RasterisationCount();
    rig.runtime.Step(30, 1.0 / 60.0);
    EXPECT_EQ(rig.display->RasterisationCount(), settled);
    // One frame of 0.5 s moves the smoothed time to 0.0167 + (0.5 - 0.0167) * 0.1, about 0.065 s.
    rig.runtime.Step(1, 0.5);  // a long frame changes the text
    EXPECT_EQ(rig.display->RasterisationCount(), settled + 1);
    EXPECT_NE(rig.display->Label(), "16.7 ms (60 fps)");
}

TEST(FPSDisplayTest, DrawsNothingWhileDisabled) {
    OverlayRig rig;
    rig.runtime.Step(2);
    ASSERT_EQ(rig.Drawn().size(), 1u);
    rig.display->SetEnabled(false);
    rig.runtime.Step(2);
    EXPECT_TRUE(rig.Drawn().empty());
    rig.display->SetEnabled(true);
    rig.runtime.Step(2);
    EXPECT_EQ(rig.Drawn().size(), 1u);
    // The component is still enabled; switching off its object alone must stop the drawing too.
    rig.display->GetGameObject().SetActive(false);
    rig.runtime.Step(2);
    EXPECT_TRUE(rig.Drawn().empty());
}

}  // namespace
}  // namespace quodra
