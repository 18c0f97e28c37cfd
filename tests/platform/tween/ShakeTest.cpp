/*
 * Runs position and scale shakes frame by frame on a test runtime and checks the offset from the
 * starting value after each step. Each test creates the runtime first, then a transform with a
 * known pose, then the tween, and reads the result back from the transform. Between them the tests
 * cover the size limit, whole-number snapping, the exact return to the start, killing, the number
 * of swings and fading.
 */
#include "platform/tween/Tween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

// A power of two, so sums of steps are exact and the 32nd frame falls on 0.5 s without drift.
constexpr double kStep = 1.0 / 64.0;

// The pose is set before a shake is made, so it is the value the shake has to return to.
Transform& MakeTransform(Vector3 position, Vector3 scale) {
    Transform& t = GameObject::Create("Shaken")->GetTransform();
    t.SetLocalPosition(position);
    t.SetLocalScale(scale);
    return t;
}

// Exact comparison is right here, because a snapped value has been rounded and not merely brought
// close.
bool Whole(Vector3 v) { return v.x == std::round(v.x) && v.y == std::round(v.y) && v.z == std::round(v.z); }

struct ShakeCase {
    const char* name;
    bool scale;  // else position
    // Largest offset on each axis; an axis with 0 must stay still.
    Vector3 strength;
    bool snapping;
    Ease ease;
    // The snapped rows start at fractions, so a return to the exact start can't be confused with a
    // return to the rounded one: 10.3 must come back as 10.3, not 10.
    Vector3 start;
};

class ShakeReturnTest : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeReturnTest, ShakesWithinItsStrengthAndEndsExactlyWhereItStarted) {
    const ShakeCase& c = GetParam();
    testing::TestRuntime runtime;
    // The start goes to the property under test and the other one gets its neutral value.
    Transform& t = MakeTransform(c.scale ? Vector3{} : c.start, c.scale ? c.start : Vector3::One());
    const auto value = [&] { return c.scale ? t.LocalScale() : t.LocalPosition(); };
    int completions = 0;
    const ShakeSettings settings{.strength = c.strength, .vibrato = 20, .snapping = c.snapping};
    Tween shake = (c.scale ? Tween::ShakeScale(t, 0.5f, settings) : Tween::ShakePosition(t, 0.5f, settings))
                      .SetEase(c.ease)
                      .OnComplete([&] { ++completions; });
    // Rounding the value moves it by up to half a unit, so an offset of 10 may show as 10.5.
    // Unsnapped shakes only need room for float error.
    const float slack = c.snapping ? 0.5f : 1e-4f;
    bool moved = false;
    // Stops at frame 31, one short of the end at 0.5 s.
    for (int frame = 1; frame < 32; ++frame) {
        runtime.Step(1, kStep);
        const Vector3 v = value();
        const Vector3 offset = v - c.start;
        // A shake that did nothing would pass the limits below, so some visible movement is
        // required as well.
        moved = moved || offset.Length() > 0.1f;
        EXPECT_LE(std::fabs(offset.x), std::fabs(c.strength.x) + slack) << "frame " << frame;
        EXPECT_LE(std::fabs(offset.y), std::fabs(c.strength.y) + slack) << "frame " << frame;
        EXPECT_LE(std::fabs(offset.z), std::fabs(c.strength.z) + slack) << "frame " << frame;
        if (c.snapping) {
            EXPECT_TRUE(Whole(v)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(completions, 0);
    runtime.Step(1, kStep);
    EXPECT_EQ(value(), c.start);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(shake.IsActive());
}

// The InOutBack row matters for the limits, since that curve leaves the range 0 to 1 on the way.
// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ShakeReturnTest,
    ::testing::Values(ShakeCase{"Position", false, {10, 10, 0}, false, Ease::Linear, {10.3f, -4.7f, 0}},
                      ShakeCase{"PositionSnapped", false, {10, 10, 0}, true, Ease::Linear, {10.3f, -4.7f, 0}},
                      ShakeCase{"PositionEasedInOutBack", false, {10, 10, 0}, false, Ease::InOutBack, {3, 4, 0}},
                      ShakeCase{"PositionOnlyY", false, {0, 8, 0}, false, kDefaultEase, {1, 2, 3}},
                      ShakeCase{"Scale", true, {0.5f, 0.5f, 0}, false, kDefaultEase, {1, 1, 1}},
                      ShakeCase{"ScaleSnapped", true, {2, 2, 1}, true, Ease::Linear, {2.5f, 2.25f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class ShakeKillTest : public ::testing::TestWithParam<bool> {};

// Both shakes run without fading and are killed after 10 of their 64 frames.
TEST_P(ShakeKillTest, KilledMidShakeRestoresTheStartOnlyWhenCompleted) {
    const bool complete = GetParam();
    testing::TestRuntime runtime;
    const Vector3 start{4.5f, 7.25f, 0};
    Transform& position = MakeTransform(start, Vector3::One());
    // The snapped shake writes whole numbers, so it can't land on 1.5 by chance.
    Transform& scale = MakeTransform({}, {1.5f, 1.5f, 1});
    int completions = 0;
    Tween a = Tween::ShakePosition(position, 1.0f, {.strength = ShakeSettings::Flat(10.0f), .fadeOut = false})
                  .OnComplete([&] { ++completions; });
    Tween b = Tween::ShakeScale(scale, 1.0f, {.strength = ShakeSettings::Flat(0.5f), .snapping = true, .fadeOut = false})
                  .OnComplete([&] { ++completions; });
    runtime.Step(10, kStep);
    ASSERT_NE(position.LocalPosition(), start);
    a.Kill(complete);
    b.Kill(complete);
    // Goes past the 1 s at which the shakes would have ended, so one that was still running would
    // return to its start and fail the case without completion.
    runtime.Step(64, kStep);
    EXPECT_EQ(position.LocalPosition() == start, complete);
    EXPECT_EQ(scale.LocalScale() == Vector3(1.5f, 1.5f, 1), complete);
    EXPECT_EQ(completions, complete ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ShakeKillTest, ::testing::Bool());

// Counts how often the offset changes sides along the line set by the first visible offset.
TEST(ShakeTest, NoRandomnessShakesBackAndForthOnOneLineVibratoTimes) {
    testing::TestRuntime runtime;
    Transform& t = MakeTransform({}, Vector3::One());
    const int vibrato = 4;
    Tween::ShakePosition(t, 1.0f,
                         {.strength = ShakeSettings::Flat(10.0f), .vibrato = vibrato, .randomness = 0.0f, .fadeOut = false})
        .SetEase(Ease::Linear);
    Vector3 axis;
    int reversals = 0;
    float lastSide = 0.0f;
    for (int frame = 1; frame <= 64; ++frame) {
        runtime.Step(1, kStep);
        const Vector3 offset = t.LocalPosition();
        // Near the middle the direction is mostly rounding error, so such frames don't count.
        if (offset.Length() < 1e-3f) continue;
        if (axis.Length() == 0.0f) axis = offset / offset.Length();
        // On the line through the first offset...
        EXPECT_NEAR(axis.x * offset.y - axis.y * offset.x, 0.0f, 1e-3f) << "frame " << frame;
        // ...going from one side to the other.
        const float side = axis.x * offset.x + axis.y * offset.y > 0.0f ? 1.0f : -1.0f;
        if (lastSide != 0.0f && side != lastSide) ++reversals;
        lastSide = side;
    }
    // Four offsets on alternating sides make three changes; the way back to the middle adds none.
    EXPECT_EQ(reversals, vibrato - 1);
}

class ShakeFadeTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShakeFadeTest, FadingOutShrinksTheStrengthToNothingOverTheDuration) {
    const bool fadeOut = GetParam();
    testing::TestRuntime runtime;
    Transform& t = MakeTransform({}, Vector3::One());
    const int vibrato = 8;
    const float strength = 10.0f;
    Tween::ShakePosition(t, 1.0f, {.strength = ShakeSettings::Flat(strength), .vibrato = vibrato, .fadeOut = fadeOut})
        .SetEase(Ease::Linear);
    float largestLate = 0.0f;
    for (int frame = 1; frame < 64; ++frame) {
        runtime.Step(1, kStep);
        const float at = static_cast<float>(frame * kStep);
        const float size = t.LocalPosition().Length();
        if (fadeOut) {
            // The limit falls in a straight line, with room for one of the vibrato + 1 parts of
            // the shake: at 0.5 s it is 10 * (0.5 + 1/9), about 6.1.
            EXPECT_LE(size, strength * (1.0f - at + 1.0f / (vibrato + 1)) + 1e-3f) << "frame " << frame;
        }
        if (at >= 0.75f) largestLate = std::max(largestLate, size);
    }
    // The last offset before coming back is visited at full strength unless fading.
    if (!fadeOut) {
        // Frames need not land on the peak itself, hence 0.9 of the strength.
        EXPECT_GT(largestLate, 0.9f * strength);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShakeFadeTest, ::testing::Bool());

}  // namespace
}  // namespace quodra
