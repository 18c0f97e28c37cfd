#include "platform/audio/GainFade.h"

#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quodra {
namespace {

constexpr int kFade = AudioEngine::FadeFrames;

// The gains of the next frames.
std::vector<float> NextGains(GainFade& fade, int frames) {
    std::vector<float> gains;
    for (int i = 0; i < frames; ++i) gains.push_back(fade.Next());
    return gains;
}

// Wherever it is when the target changes, the gain sets off from there in a straight line
// and is at the target exactly one fade later, never before and never overshooting.
TEST(GainFadeTest, EachNewTargetIsReachedInAStraightLineOneFadeAfterItWasSet) {
    struct Case {
        const char* name;
        float start;
        float firstTarget;
        int framesBeforeChange;  // kFade or more: the first fade ends before the change
        float target;
    };
    const Case cases[] = {
        {"down to silence", 1.0f, 1.0f, 0, 0.0f},
        {"up from silence", 0.0f, 0.0f, 0, 0.8f},
        {"above 1", 0.0f, 0.0f, 0, 10.0f},
        {"turned back halfway", 1.0f, 0.0f, kFade / 2, 1.0f},
        {"retargeted a quarter in", 0.0f, 1.0f, kFade / 4, 0.25f},
        {"after a finished fade", 0.5f, 1.0f, kFade + 10, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GainFade fade;
        fade.Snap(c.start);
        fade.To(c.firstTarget);
        const std::vector<float> before = NextGains(fade, c.framesBeforeChange);
        const float from = before.empty() ? c.start : before.back();
        fade.To(c.target);
        const std::vector<float> gains = NextGains(fade, kFade + 5);
        for (int k = 0; k < kFade; ++k)
            ASSERT_NEAR(gains[k], from + (c.target - from) * (k + 1) / kFade, 1e-6f * std::abs(c.target - from) + 1e-7f)
                << k;
        for (int k = kFade - 1; k < kFade + 5; ++k) ASSERT_EQ(gains[k], c.target) << k;
        EXPECT_TRUE(fade.Settled());
    }
}

TEST(GainFadeTest, TheSameTargetAgainDoesNotRestartTheFade) {
    GainFade fade;
    fade.Snap(1.0f);
    fade.To(0.0f);
    NextGains(fade, kFade / 2);
    fade.To(0.0f);
    EXPECT_EQ(fade.FramesLeft(), kFade - kFade / 2);
    // Snapped: there at once.
    fade.Snap(0.3f);
    EXPECT_TRUE(fade.Settled());
    EXPECT_EQ(fade.Next(), 0.3f);
}

}  // namespace
}  // namespace quodra
