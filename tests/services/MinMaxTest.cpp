/*
 * Checks random draws from an integer range, which leaves its maximum out, and from a float range,
 * which includes both ends. The tests seed the shared RandomSource first wherever the drawn values
 * matter, so each run repeats the same sequence. Ranges that cannot be drawn from normally must
 * give a fixed value and one logged warning.
 */
#include "services/MinMaxFloat.h"
#include "services/MinMaxInt.h"
#include "services/RandomSource.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>

namespace quodra {
namespace {

// Ample for the small ranges below: the widest has five values, and missing one of them in 4000
// draws is practically impossible.
constexpr int kDraws = 4000;

TEST(MinMaxIntTest, StaysFromMinToJustBelowMaxAndReachesBothEnds) {
    RandomSource::Seed(11);
    struct Case {
        int min, max;
    };
    // The last two sit at the ends of int, where computing a bound one step too far would
    // overflow.
    const Case cases[] = {{0, 1}, {-3, 2}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    for (const Case& c : cases) {
        const MinMaxInt range(c.min, c.max);
        std::map<int, int> seen;
        for (int i = 0; i < kDraws; ++i) ++seen[range.Value()];
        // A map is sorted by key, so its first and last keys are the smallest and largest values
        // drawn. The largest must be max - 1, and the number of keys must equal max - min, so no
        // value between may be missing.
        EXPECT_EQ(seen.begin()->first, c.min) << c.min << ".." << c.max;
        EXPECT_EQ(seen.rbegin()->first, c.max - 1) << c.min << ".." << c.max;
        EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min);
    }
}

TEST(MinMaxIntTest, TheWholeIntRangeNeverOverflows) {
    RandomSource::Seed(3);
    // The width of this range, 2^32 - 1, does not fit in an int.
    const MinMaxInt range(INT_MIN, INT_MAX);
    bool negative = false, positive = false;
    for (int i = 0; i < kDraws; ++i) {
        const int v = range.Value();
        EXPECT_NE(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(MinMaxIntTest, EmptyRangesGiveMinWithAWarning) {
    struct Case {
        int min, max;
        std::string message;
    };
    const Case cases[] = {{5, 5, "[Random] Empty range [5, 5): giving 5"},
                          {5, 3, "[Random] Empty range [5, 3): giving 5"}};
    for (const Case& c : cases) {
        // A fresh capture for each case, so each message is compared alone.
        LogCapture log;
        EXPECT_EQ(MinMaxInt(c.min, c.max).Value(), c.min);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, c.message}}));
    }
}

TEST(MinMaxFloatTest, StaysWithinBothEnds) {
    RandomSource::Seed(5);
    struct Case {
        float min, max;
    };
    // Reversed ends are an ordinary range here, unlike for integers, hence the sorted low and high
    // below. 0.1 and 0.3 have no exact float form, which tests rounding near the ends.
    const Case cases[] = {{0.0f, 1.0f}, {-2.5f, -1.0f}, {0.1f, 0.3f}, {1.0f, 0.0f}, {-1e30f, 1e30f}};
    for (const Case& c : cases) {
        const MinMaxFloat range(c.min, c.max);
        const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
        for (int i = 0; i < kDraws; ++i) {
            const float v = range.Value();
            ASSERT_GE(v, low) << c.min << ".." << c.max;
            ASSERT_LE(v, high) << c.min << ".." << c.max;
        }
    }
    // Equal ends give that value without a warning, again unlike the integer range.
    LogCapture log;
    EXPECT_EQ(MinMaxFloat(3.0f, 3.0f).Value(), 3.0f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MinMaxFloatTest, MaxItselfCanBeDrawn) {
    // Two neighbouring floats: a draw that could never give max would give min only.
    RandomSource::Seed(9);
    const float min = 1.0f, max = std::nextafter(1.0f, 2.0f);
    int atMin = 0, atMax = 0;
    for (int i = 0; i < kDraws; ++i) {
        const float v = MinMaxFloat(min, max).Value();
        atMin += v == min;
        atMax += v == max;
    }
    EXPECT_EQ(atMin + atMax, kDraws);
    // The bound is 1000 of 4000 draws, loose enough for an even split to pass easily.
    EXPECT_GT(atMax, kDraws / 4);
    EXPECT_GT(atMin, kDraws / 4);
}

TEST(MinMaxFloatTest, EachDrawIsOneOfTwoToThe24PlusOneEvenSteps) {
    // After seeding with 5489 the generator's first draws are, by the standard,
    // 3499211612 and 581869302. Modulo 2^24 + 1 steps (0 and 2^24 both reachable, so
    // both ends are) they give steps 9550476 and 11443924 out of 2^24.
    RandomSource::Seed(5489);
    // Exact comparison is possible because both numerators are below 2^24, which a float holds
    // exactly, and dividing by a power of two only changes the exponent. The two lines depend on
    // their order, as each takes the next draw.
    EXPECT_EQ(MinMaxFloat(0.0f, 1.0f).Value(), 9550476.0f / 16777216.0f);
    // -2 + 4 x 11443924 / 2^24
    EXPECT_EQ(MinMaxFloat(-2.0f, 2.0f).Value(), 12221264.0f / 16777216.0f);
}

TEST(MinMaxFloatTest, DrawsSpreadEvenly) {
    RandomSource::Seed(21);
    const MinMaxFloat range(0.0f, 1.0f);
    constexpr int n = 40000;
    int quarters[4] = {};
    // A draw of exactly 1 gives index 4, one past the array, so it is counted in the last quarter.
    for (int i = 0; i < n; ++i) ++quarters[std::min(3, static_cast<int>(range.Value() * 4.0f))];
    // 10000 expected each; the standard deviation is about 87.
    for (int q : quarters) EXPECT_NEAR(q, n / 4, 600);
}

TEST(MinMaxFloatTest, NonFiniteEndsGiveTheFiniteOneWithAWarning) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float min, max, given;
        std::string message;
    };
    // With one finite end that end is given; with none the result is 0.
    const Case cases[] = {
        {0.0f, inf, 0.0f, "[Random] Range [0, inf] is not finite: giving 0"},
        {nan, 2.0f, 2.0f, "[Random] Range [nan, 2] is not finite: giving 2"},
        {-inf, nan, 0.0f, "[Random] Range [-inf, nan] is not finite: giving 0"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(MinMaxFloat(c.min, c.max).Value(), c.given);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, c.message}}));
    }
}

}  // namespace
}  // namespace quodra
