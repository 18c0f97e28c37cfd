/*
 * Decodes a tiny PNG held in memory and checks the pixels, then feeds the decoder damaged or
 * oversized variants of the same picture. Each refusal must give a null texture and a reason in
 * the error text.
 */
#include "platform/assets/PngDecoder.h"

#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quodra {
namespace {

// A 2x1 picture without alpha (colour type 2): a red pixel, then a green one.
const std::vector<std::uint8_t> kRgbPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0xf0, 0x9f, 0x01, 0x00, 0x07, 0xff,
    0x01, 0xff, 0x01, 0x7f, 0x89, 0xa7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(PngDecoderTest, APictureWithoutAlphaBecomesOpaqueRgba) {
    std::string error;
    const std::shared_ptr<Texture> texture = PngDecoder::Decode(kRgbPng, "strip", 16, error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->Name(), "strip");
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 1);
    // Two pixels of three channels become eight bytes: each pixel gains an alpha of 255, red first
    // and green after it.
    EXPECT_EQ(texture->Rgba(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST(PngDecoderTest, WhatIsNotASmallEnoughPngIsRefusedWithTheReason) {
    // Changes one byte in a fresh copy, so that the rows do not affect each other. A PNG begins
    // with an 8-byte signature and the header chunk's 4-byte length, so index 11 is the lowest
    // byte of that length. The width fills indexes 16 to 19, so setting index 19 to 0 makes the
    // width 0.
    const auto with = [](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = kRgbPng;
        bytes[at] = value;
        return bytes;
    };
    std::vector<std::uint8_t> garbledData = kRgbPng;
    // The signature, the header chunk and the next chunk's length and type take up indexes 0 to
    // 40. They stay intact, so the size check passes and the failure comes from the pixel data.
    for (std::size_t i = 41; i < 56; ++i) garbledData[i] = 0x55;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // The longest side accepted. A limit of 0 does not mean unlimited: it counts as 1, so the
        // 2x1 picture is still refused.
        int maxSide;
        std::string reason;
    } cases[] = {
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 16,
         "it is not a PNG file"},
        {"cut before the size", std::vector<std::uint8_t>(kRgbPng.begin(), kRgbPng.begin() + 20), 16,
         "it is not a PNG file"},
        {"header chunk of the wrong length", with(11, 14), 16, "its PNG header is damaged"},
        {"no width", with(19, 0), 16, "its picture is 0x1 pixels; at most 16 each way are accepted"},
        {"wider than the limit", kRgbPng, 1, "its picture is 2x1 pixels; at most 1 each way are accepted"},
        {"no limit still has one", kRgbPng, 0, "its picture is 2x1 pixels; at most 1 each way are accepted"},
        {"garbled pixel data", garbledData, 16, "its PNG data cannot be decoded: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(PngDecoder::Decode(c.bytes, "strip", c.maxSide, error), nullptr);
        // Only the beginning is compared, because the reason for garbled data goes on after its
        // colon.
        EXPECT_TRUE(error.starts_with(c.reason)) << error;
    }
}

}  // namespace
}  // namespace quodra
