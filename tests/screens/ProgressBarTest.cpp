/*
 * Checks how a progress value becomes the visible width of a mask over a scrolling texture, set at
 * once or moved there by a tween. The scene builds the bar by hand, and the tests call
 * SetProgress, step the clock and read the mask's insets back. A frame lasts 0.05 s here, which
 * the expected tween and scroll values rely on. Fill and scroll are tested apart: the first
 * changes the mask, the second the image's UV rectangle.
 */
#include "screens/ProgressBar.h"

#include "WidgetScene.h"
#include "platform/core/Log.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RawImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace quodra {
namespace {

using testing::WidgetScene;

// The download bar as the carousel card lays it out: a container 500 wide, a mask
// stretched over it and the scrolling texture inside the mask.
struct BarScene : WidgetScene {
    BarScene() {
        container = &Element("LoadingBar", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {500.0f, 40.0f});
        mask = &Stretched("Mask", container->GetTransform());
        RectTransform& content = Stretched("Content", mask->GetTransform());
        image = content.GetGameObject().AddComponent<RawImage>();
        image->SetUvRect({0.0f, 0.0f, 3.0f, 1.0f});

        bar = container->GetGameObject().AddComponent<ProgressBar>();
        bar->m_container = container;
        bar->m_mask = mask;
        bar->m_contentImage = image;
        // The margins leave 500 - 10 - 10 = 480 units for the fill, the figure behind most
        // expected widths below.
        bar->m_leftMargin = 10.0f;
        bar->m_rightMargin = 10.0f;
        bar->m_minWidth = 20.0f;
    }

    // The visible span, in the container's units from its left edge.
    float Left() const { return mask->LeftInset(); }
    float Width() const { return mask->Size().x; }

    RectTransform* container = nullptr;
    RectTransform* mask = nullptr;
    RawImage* image = nullptr;
    ProgressBar* bar = nullptr;
};

struct FillCase {
    const char* name;
    float progress;
    float shown;  // canvas units of fill
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ProgressBarFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProgressBarFillTest, FillSpansFromTheLeftMarginClampedAndNeverBelowTheMinimum) {
    const FillCase& c = GetParam();
    BarScene scene;
    scene.bar->SetProgress(c.progress, false, 0.0f);

    EXPECT_FLOAT_EQ(scene.Left(), 10.0f);
    EXPECT_NEAR(scene.Width(), c.shown, 1e-3f);
    // Left inset, fill and right inset must add up to the container: for Half, 10 + 240 + 250 =
    // 500.
    EXPECT_NEAR(scene.mask->RightInset(), 10.0f + (480.0f - c.shown), 1e-3f);
}

// Progress is limited to 0..1, scaled by 480 and then raised to the minimum of 20. So 0.01 gives
// 4.8 and shows 20, while 0.05 gives 24 and is left alone. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarFillTest,
                         ::testing::Values(FillCase{"Half", 0.5f, 240.0f}, FillCase{"Full", 1.0f, 480.0f},
                                           FillCase{"AboveOneFillsLikeOne", 1.5f, 480.0f},
                                           FillCase{"TinyShowsTheMinimum", 0.01f, 20.0f},
                                           FillCase{"ZeroShowsTheMinimum", 0.0f, 20.0f},
                                           FillCase{"NegativeShowsTheMinimum", -0.2f, 20.0f},
                                           FillCase{"JustAboveTheMinimum", 0.05f, 24.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The container is resized after the bar is set up, so a width remembered from setup would give
// 240 here.
TEST(ProgressBarTest, FillFollowsTheContainersWidthAtTheTimeOfTheCall) {
    BarScene scene;
    scene.container->SetSizeDelta({300.0f, 40.0f});
    scene.bar->SetProgress(0.5f, false, 0.0f);
    EXPECT_NEAR(scene.Width(), 140.0f, 1e-3f);  // (300 - 20) / 2
}

TEST(ProgressBarTest, AnimatedFillMovesTheRightEdgeOverTheDurationWithTheDefaultEase) {
    BarScene scene;
    scene.bar->SetProgress(1.0f, false, 0.0f);
    scene.bar->SetProgress(0.25f, true, 1.0f);  // right inset 10 -> 370
    // Starting the tween moves nothing by itself; the edge stays put until the next step.
    EXPECT_FLOAT_EQ(scene.mask->RightInset(), 10.0f);
    EXPECT_FLOAT_EQ(scene.Left(), 10.0f);

    scene.StepSeconds(0.5);
    const float halfway = 10.0f + 360.0f * EvaluateEase(kDefaultEase, 0.5f, 0.0f, 0.0f);
    EXPECT_NEAR(scene.mask->RightInset(), halfway, 1e-2f);

    scene.StepSeconds(0.5);
    EXPECT_NEAR(scene.Width(), 120.0f, 1e-3f);
    EXPECT_FALSE(scene.bar->WidthTween().IsActive());
}

TEST(ProgressBarTest, SecondAnimatedCallReplacesTheRunningOneFromTheCurrentInset) {
    BarScene scene;
    scene.bar->SetProgress(1.0f, false, 0.0f);
    scene.bar->SetProgress(0.0f, true, 1.0f);  // towards 470
    // Keeps a handle to the first tween, since WidthTween gives the new one after the second call.
    const Tween first = scene.bar->WidthTween();
    scene.StepSeconds(0.5);
    const float current = scene.mask->RightInset();
    // Makes sure the edge is well between both ends; otherwise a jump to either end could pass for
    // continuing from the current inset.
    ASSERT_GT(current, 100.0f);
    ASSERT_LT(current, 460.0f);

    scene.bar->SetProgress(1.0f, true, 1.0f);  // back towards 10
    EXPECT_FALSE(first.IsActive());
    EXPECT_FLOAT_EQ(scene.mask->RightInset(), current);

    scene.Step();
    // One step is 0.05 s of a 1 s tween, hence the ease at 0.05, applied from the inset where the
    // first tween was stopped.
    const float expected = current + (10.0f - current) * EvaluateEase(kDefaultEase, 0.05f, 0.0f, 0.0f);
    EXPECT_NEAR(scene.mask->RightInset(), expected, 1e-2f);

    scene.StepSeconds(2.0);  // the first tween would have ended at 470 by now
    EXPECT_NEAR(scene.mask->RightInset(), 10.0f, 1e-3f);
}

TEST(ProgressBarTest, ImmediateCallStopsARunningAnimation) {
    BarScene scene;
    scene.bar->SetProgress(0.0f, true, 1.0f);
    scene.StepSeconds(0.2);
    scene.bar->SetProgress(0.5f, false, 0.0f);
    // Runs past the end of the first tween, which would have pulled the fill down to the minimum
    // of 20 had it survived.
    scene.StepSeconds(1.0);
    EXPECT_NEAR(scene.Width(), 240.0f, 1e-3f);
}

// NaN fails every ordered comparison, so limiting it to a range would not reliably catch it; the
// bar has to refuse it and leave the mask as it was.
TEST(ProgressBarTest, ProgressThatIsNotANumberIsRefusedAndTheFillStays) {
    BarScene scene;
    scene.bar->SetProgress(0.5f, false, 0.0f);
    LogCapture log;
    scene.bar->SetProgress(std::numeric_limits<float>::quiet_NaN(), false, 0.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NEAR(scene.Width(), 240.0f, 1e-3f);
}

TEST(ProgressBarTest, MissingMaskIsReportedAndNothingBreaks) {
    BarScene scene;
    scene.bar->m_mask = nullptr;
    LogCapture log;
    scene.bar->SetProgress(0.5f, true, 0.1f);
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("mask"), std::string::npos);
    // Steps on after the refused animated call, so that the per-frame update also runs with the
    // mask absent.
    scene.Step(3);
}

TEST(ProgressBarTest, TextureScrollsEveryFrameKeepingItsSize) {
    BarScene scene;
    scene.bar->m_animatedScroll = {0.5f, -0.25f};
    scene.Step(30);  // 1.5 s

    EXPECT_NEAR(scene.bar->Offset().x, 0.75f, 1e-4f);
    EXPECT_NEAR(scene.bar->Offset().y, -0.375f, 1e-4f);
    const UiRect uv = scene.image->UvRect();
    EXPECT_NEAR(uv.x, 0.75f, 1e-4f);
    EXPECT_NEAR(uv.y, -0.375f, 1e-4f);
    EXPECT_FLOAT_EQ(uv.width, 3.0f);
    EXPECT_FLOAT_EQ(uv.height, 1.0f);

    // 80 steps make 4 s in total: 0.5 * 4 = 2 and -0.25 * 4 = -1. The offset is not wrapped back
    // into 0..1.
    scene.Step(50);  // goes on past a whole texture
    EXPECT_NEAR(scene.image->UvRect().x, 2.0f, 1e-4f);
    EXPECT_NEAR(scene.image->UvRect().y, -1.0f, 1e-4f);
}

TEST(ProgressBarTest, TextureStandsStillWhileTheBarIsHidden) {
    BarScene scene;
    scene.bar->m_animatedScroll = {1.0f, 0.0f};
    scene.Step(4);
    scene.container->GetGameObject().SetActive(false);
    scene.Step(10);
    // Only the 4 visible steps count, 4 * 0.05 s = 0.2; the 10 hidden ones would have brought it
    // to 0.7.
    EXPECT_NEAR(scene.image->UvRect().x, 0.2f, 1e-4f);
}

}  // namespace
}  // namespace quodra
