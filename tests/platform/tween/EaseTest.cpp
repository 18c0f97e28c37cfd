/*
 * Checks EvaluateEase at single points against known values and then at its limits. The table
 * feeds rows of curve, progress and shaping numbers into one parameterised test that allows a
 * small rounding error. A second test loops over the eases and asks for exact results at, before
 * and after both ends, since a tween that lands on its end value depends on them.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace quodra {
namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    float t;
    float parameter;  // overshoot or amplitude
    // 0 asks for the default period: the OutElastic rows with 0 and with 0.3 both expect 1.25 at
    // 0.1.
    float period;
    float expected;
};

// GoogleTest prints a failing row through this operator. Some rows share a name, such as the two
// for OutQuad, so the progress is needed to tell them apart.
std::ostream& operator<<(std::ostream& out, const EaseCase& c) { return out << c.name << " at " << c.t; }

class EaseValueTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValueTest, MatchesTheKnownValue) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(EvaluateEase(c.ease, c.t, c.parameter, c.period), c.expected, 1e-5f);
}

constexpr float s = kDefaultOvershoot;

// Values worked out by hand from Penner's equations.
INSTANTIATE_TEST_SUITE_P(Table, EaseValueTest,
                         ::testing::Values(EaseCase{"Linear", Ease::Linear, 0.3f, s, 0, 0.3f},
                                           EaseCase{"InQuad", Ease::InQuad, 0.5f, s, 0, 0.25f},
                                           EaseCase{"OutQuad", Ease::OutQuad, 0.5f, s, 0, 0.75f},
                                           EaseCase{"OutQuad", Ease::OutQuad, 0.2f, s, 0, 0.36f},
                                           EaseCase{"InOutQuad", Ease::InOutQuad, 0.25f, s, 0, 0.125f},
                                           EaseCase{"InOutQuad", Ease::InOutQuad, 0.75f, s, 0, 0.875f},
                                           EaseCase{"InCubic", Ease::InCubic, 0.5f, s, 0, 0.125f},
                                           EaseCase{"OutCubic", Ease::OutCubic, 0.5f, s, 0, 0.875f},
                                           EaseCase{"InOutCubic", Ease::InOutCubic, 0.25f, s, 0, 0.0625f},
                                           EaseCase{"InOutCubic", Ease::InOutCubic, 0.75f, s, 0, 0.9375f},
                                           EaseCase{"InBack", Ease::InBack, 0.5f, s, 0, -0.0876975f},
                                           EaseCase{"InBack no overshoot is cubic", Ease::InBack, 0.5f, 0, 0, 0.125f},
                                           EaseCase{"OutBack", Ease::OutBack, 0.5f, s, 0, 1.0876975f},
                                           EaseCase{"OutBack overshoot 4", Ease::OutBack, 0.8f, 4, 0, 1.12f},
                                           EaseCase{"OutBack no overshoot is cubic", Ease::OutBack, 0.5f, 0, 0, 0.875f},
                                           EaseCase{"InOutBack", Ease::InOutBack, 0.25f, s, 0, -0.0996818f},
                                           EaseCase{"InOutBack", Ease::InOutBack, 0.5f, s, 0, 0.5f},
                                           EaseCase{"InOutBack", Ease::InOutBack, 0.75f, s, 0, 1.0996818f},
                                           EaseCase{"OutElastic", Ease::OutElastic, 0.5f, 1, 0.3f, 1.015625f},
                                           EaseCase{"OutElastic", Ease::OutElastic, 0.1f, 1, 0.3f, 1.25f},
                                           EaseCase{"OutElastic default period", Ease::OutElastic, 0.1f, 1, 0, 1.25f},
                                           EaseCase{"OutElastic amplitude below 1", Ease::OutElastic, 0.1f, 0.5f, 0.3f,
                                                    1.25f},
                                           EaseCase{"OutElastic amplitude 2", Ease::OutElastic, 0.1f, 2, 0.3f, 2.0f}));

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOneExactlyAndClampsOutside) {
    for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                      Ease::InOutCubic, Ease::InBack, Ease::OutBack, Ease::InOutBack, Ease::OutElastic}) {
        // The parameter is an overshoot for some curves and an amplitude for others, so the
        // default is looked up per ease.
        const float p = DefaultEaseParameter(ease);
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(EvaluateEase(ease, 0.0f, p, 0), 0.0f);
        // Compared exactly: the bare elastic formula with amplitude 1 and period 0.3 gives about
        // 1.0005 at the end, not 1.
        EXPECT_EQ(EvaluateEase(ease, 1.0f, p, 0), 1.0f);
        // Unclamped, InQuad would give 0.25 here and 2.25 at 1.5.
        EXPECT_EQ(EvaluateEase(ease, -0.5f, p, 0), 0.0f);
        EXPECT_EQ(EvaluateEase(ease, 1.5f, p, 0), 1.0f);
        // NaN compares false with every number, so a test such as t <= 0 alone would let it
        // through.
        EXPECT_EQ(EvaluateEase(ease, std::numeric_limits<float>::quiet_NaN(), p, 0), 0.0f);
    }
}

}  // namespace
}  // namespace quodra
