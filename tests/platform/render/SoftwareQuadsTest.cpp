/*
 * Draws textured quads into a small canvas in memory and compares single pixels with colours
 * worked out by hand. A test fills an ArgbCanvas with one colour, passes its Target() to
 * SoftwareQuads::Draw and reads the result through At(). A quad is given by three corners, so a
 * turn or a mirroring is only a different choice of corners. The tests go from placement to
 * clipping, and then to tint and alpha.
 */
#include "platform/render/SoftwareQuads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quodra {
namespace {

constexpr std::uint32_t kArgbRed = 0xffff0000, kArgbGreen = 0xff00ff00, kArgbBlue = 0xff0000ff, kArgbWhite = 0xffffffff;

// Target() points into the pixels vector, so the canvas must outlive the draw and the vector must
// not be resized. The rows are packed without padding, which At() relies on and which is why the
// width is passed twice.
struct ArgbCanvas {
    ArgbCanvas(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    SoftwareQuads::Target Target() { return {pixels.data(), width, width, height}; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

// Two texels, red then green, across.
const std::uint32_t kRedGreen[2] = {kArgbRed, kArgbGreen};
const SoftwareQuads::Texels kRedGreenTexels{kRedGreen, 2, 2, 1};

TEST(SoftwareQuadsTest, ATurnedQuadPutsEachTexelWhereItsCornersSay) {
    struct Case {
        const char* name;
        SoftwareQuads::Point topLeft, topRight, bottomLeft;
        int redX, redY, greenX, greenY;  // a pixel in each half
    };
    // In the quarter turn the top edge runs down the right side, from (8,0) to (8,8), so the way
    // across the texels is measured by y. Pixel (6,1) has its centre at 1.5/8 of that edge, in the
    // red half, and (6,6) at 6.5/8, in the green half.
    const Case cases[] = {
        {"upright", {0, 0}, {8, 0}, {0, 4}, 1, 1, 6, 2},
        {"a quarter turn clockwise", {8, 0}, {8, 8}, {4, 0}, 6, 1, 6, 6},
        {"mirrored", {8, 0}, {0, 0}, {8, 4}, 6, 1, 1, 2},
        {"upside down", {8, 8}, {0, 8}, {8, 4}, 6, 6, 1, 6},
    };
    for (const Case& c : cases) {
        ArgbCanvas canvas(8, 8, kArgbBlue);
        // Smoothing is off so that exact colours can be compared; a mix of the two texels would
        // equal neither.
        SoftwareQuads::Draw(canvas.Target(), nullptr, kRedGreenTexels,
                            {.topLeft = c.topLeft, .topRight = c.topRight, .bottomLeft = c.bottomLeft, .smooth = false});
        EXPECT_EQ(canvas.At(c.redX, c.redY), kArgbRed) << c.name;
        EXPECT_EQ(canvas.At(c.greenX, c.greenY), kArgbGreen) << c.name;
    }
}

TEST(SoftwareQuadsTest, PixelsOutsideTheQuadOrTheClipStayAsTheyWere) {
    ArgbCanvas canvas(8, 8, kArgbBlue);
    // A diamond: the quad turned an eighth, its corners on the canvas's edges' middles.
    const SoftwareQuads::Quad diamond{.topLeft = {4, 0}, .topRight = {8, 4}, .bottomLeft = {0, 4}, .smooth = false};
    SoftwareQuads::Draw(canvas.Target(), nullptr, kRedGreenTexels, diamond);
    EXPECT_EQ(canvas.At(0, 0), kArgbBlue);
    EXPECT_EQ(canvas.At(7, 7), kArgbBlue);
    // The centre (4.5,4.5) lies 5/8 along the top edge's direction and halfway down, well inside.
    // For (0,0) the same sum gives -3/8, which is outside.
    EXPECT_NE(canvas.At(4, 4), kArgbBlue);

    ArgbCanvas clipped(8, 8, kArgbBlue);
    const SoftwareQuads::Area left{0, 0, 4, 8};
    SoftwareQuads::Draw(clipped.Target(), &left, kRedGreenTexels,
                        {.topLeft = {0, 0}, .topRight = {8, 0}, .bottomLeft = {0, 8}, .smooth = false});
    EXPECT_EQ(clipped.At(3, 3), kArgbRed);
    // Without the clip this pixel would be green, as 4.5/8 is past the middle of the quad. Column
    // 3 is the last one that may be written.
    EXPECT_EQ(clipped.At(4, 3), kArgbBlue);
    EXPECT_EQ(clipped.At(7, 7), kArgbBlue);

    // Off the canvas altogether: nothing is written, nothing outside is read or written.
    ArgbCanvas untouched(8, 8, kArgbBlue);
    SoftwareQuads::Draw(untouched.Target(), nullptr, kRedGreenTexels,
                        {.topLeft = {-20, -20}, .topRight = {-10, -20}, .bottomLeft = {-20, -10}});
    // Rows 2 to 6 do exist on the canvas, so only the horizontal bounds keep this quad out.
    SoftwareQuads::Draw(untouched.Target(), nullptr, kRedGreenTexels,
                        {.topLeft = {100, 2}, .topRight = {900, 2}, .bottomLeft = {100, 6}});
    for (std::uint32_t pixel : untouched.pixels) ASSERT_EQ(pixel, kArgbBlue);
}

TEST(SoftwareQuadsTest, TintAndStraightAlphaBlendAsTheRendererDoes) {
    const std::uint32_t halfWhite = 0x80ffffff;
    const SoftwareQuads::Texels texel{&halfWhite, 1, 1, 1};
    const SoftwareQuads::Quad whole{.topLeft = {0, 0}, .topRight = {2, 0}, .bottomLeft = {0, 2}};
    struct Case {
        const char* name;
        std::uint8_t r, g, b, a;
        bool blends;
        std::uint32_t expected;
    };
    // The alpha 0x80 is about 0.502, so blending white over blue gives red and green 0x80 and
    // leaves blue at 0xff. With the tint, 128 x 128 / 255 is about 64, or 0.251: red becomes 0x40
    // and blue drops to 0xbf.
    const Case cases[] = {
        // Half of white over blue.
        {"blended", 255, 255, 255, 255, true, 0xff8080ff},
        // Tinted red, the texel's alpha halved again: a quarter of red over blue.
        {"tinted", 255, 0, 0, 128, true, 0xff4000bf},
        // An opaque copy writes the tinted colour whatever the alpha.
        {"copied", 0, 255, 0, 255, false, 0xff00ff00},
    };
    for (const Case& c : cases) {
        ArgbCanvas canvas(2, 2, kArgbBlue);
        SoftwareQuads::Quad quad = whole;
        quad.r = c.r, quad.g = c.g, quad.b = c.b, quad.a = c.a, quad.blends = c.blends;
        SoftwareQuads::Draw(canvas.Target(), nullptr, texel, quad);
        const std::uint32_t got = canvas.At(1, 1);
        // Each channel is compared by itself, with one step of tolerance for rounding. On the
        // packed value, an error of one in red would count as 65536.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xff), static_cast<int>((c.expected >> shift) & 0xff), 1)
                << c.name << " channel at bit " << shift;
    }
    // A clear texel leaves what was there.
    const std::uint32_t clear = 0x00ffffff;
    ArgbCanvas canvas(2, 2, kArgbWhite);
    // The tint takes out red, so a texel that was painted after all would turn the white pixel
    // cyan.
    SoftwareQuads::Draw(canvas.Target(), nullptr, {&clear, 1, 1, 1}, {.topLeft = {0, 0}, .topRight = {2, 0}, .bottomLeft = {0, 2}, .r = 0});
    EXPECT_EQ(canvas.At(0, 0), kArgbWhite);
}

}  // namespace
}  // namespace quodra
