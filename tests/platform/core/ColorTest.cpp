/*
 * Checks the conversion between byte and float channels in both directions, then blending, tinting
 * and alpha replacement on colours with known results.
 */
#include "platform/core/Color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quodra {
namespace {

TEST(ColorTest, BytesRoundTripThroughChannels) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte <= 255; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        const Color c = Color::FromBytes(b, b, b, b);
        ASSERT_EQ(Color::ToByte(c.r), b);
        ASSERT_EQ(Color::ToByte(c.a), b);
    }
}

TEST(ColorTest, ToByteRoundsToNearestAndClampsOutOfRangeChannels) {
    struct Case {
        float channel;
        std::uint8_t byte;
    };
    // 0.5 * 255 = 127.5 rounds up to 128, and 0.498 * 255 = 126.99 gives 127, where truncation
    // would give 126.
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 128}, Case{0.498f, 127}, Case{-0.5f, 0},
                          Case{2.0f, 255}})
        EXPECT_EQ(Color::ToByte(c.channel), c.byte) << "channel " << c.channel;
}

TEST(ColorTest, LerpTintAndAlpha) {
    constexpr Color from{0.0f, 0.2f, 1.0f, 1.0f};
    constexpr Color to{1.0f, 0.4f, 0.0f, 0.0f};
    EXPECT_EQ(Color::Lerp(from, to, 0.0f), from);
    EXPECT_EQ(Color::Lerp(from, to, 1.0f), to);
    const Color mid = Color::Lerp(from, to, 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.3f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_EQ((Color::White() * Color{0.5f, 0.25f, 1.0f, 0.5f}), (Color{0.5f, 0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(Color::Black().WithAlpha(0.25f), (Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(Color{}, Color::White());  // a new colour draws untinted
}

}  // namespace
}  // namespace quodra
