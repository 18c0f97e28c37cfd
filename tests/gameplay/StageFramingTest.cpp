#include "gameplay/StageFraming.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quodra {
namespace {

// The rectangle that must stay in view is 15 x 11 world units: the height decides on wide
// screens, the width on narrow ones, and the other side always has room to spare.
TEST(StageFramingTest, TheTighterSideOfTheScreenDecidesTheCamerasSize) {
    struct Case {
        const char* screen;
        int width, height;
        float halfHeight;
    };
    for (const Case& c : {Case{"4:3", 1024, 768, 5.625f}, Case{"16:10", 1920, 1200, 5.5f},
                          Case{"16:9", 1920, 1080, 5.5f}, Case{"21:9", 2520, 1080, 5.5f},
                          Case{"portrait 9:16", 1080, 1920, 13.3333f}, Case{"no size yet", 0, 0, 7.5f}}) {
        const float half = StageFraming::HalfHeightFor({15.0f, 11.0f}, c.width, c.height);
        EXPECT_NEAR(half, c.halfHeight, 1e-3f) << c.screen;
        const float aspect = static_cast<float>(std::max(1, c.width)) / static_cast<float>(std::max(1, c.height));
        EXPECT_GE(2.0f * half + 1e-4f, 11.0f) << c.screen;
        EXPECT_GE(2.0f * half * aspect + 1e-4f, 15.0f) << c.screen;
    }
}

}  // namespace
}  // namespace quodra
