#include "gameplay/StageFraming.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quodra {
namespace {

// The rectangle that must stay in view is 15 x 11 world units: the height decides on wide
// screens, the width on narrow ones, and the other side always has room to spare. The
// 20.48 x 11.52 backdrop grows only where the view is wider or taller than it.
TEST(StageFramingTest, TheTighterSideOfTheScreenDecidesTheCamerasSizeAndTheBackdropCoversTheView) {
    struct Case {
        const char* screen;
        int width, height;
        float halfHeight;
        float backdropScale;
    };
    const Vector2 backdrop{20.48f, 11.52f};
    for (const Case& c : {Case{"4:3", 1024, 768, 5.625f, 1.0f}, Case{"16:10", 1920, 1200, 5.5f, 1.0f},
                          Case{"16:9", 1920, 1080, 5.5f, 1.0f}, Case{"21:9", 2520, 1080, 5.5f, 1.2533f},
                          Case{"portrait 9:16", 1080, 1920, 13.3333f, 2.3148f},
                          Case{"no size yet", 0, 0, 7.5f, 1.3021f}}) {
        const float half = StageFraming::HalfHeightFor({15.0f, 11.0f}, c.width, c.height);
        EXPECT_NEAR(half, c.halfHeight, 1e-3f) << c.screen;
        const float aspect = static_cast<float>(std::max(1, c.width)) / static_cast<float>(std::max(1, c.height));
        EXPECT_GE(2.0f * half + 1e-4f, 11.0f) << c.screen;
        EXPECT_GE(2.0f * half * aspect + 1e-4f, 15.0f) << c.screen;
        const float scale = StageFraming::BackdropScaleFor(backdrop, half, c.width, c.height);
        EXPECT_NEAR(scale, c.backdropScale, 1e-3f) << c.screen;
        EXPECT_GE(backdrop.x * scale + 1e-4f, 2.0f * half * aspect) << c.screen;
        EXPECT_GE(backdrop.y * scale + 1e-4f, 2.0f * half) << c.screen;
    }
}

}  // namespace
}  // namespace quodra
