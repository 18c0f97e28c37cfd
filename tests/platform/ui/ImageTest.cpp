/*
 * Checks what Image and RawImage put into the draw list: how fill amount, texture region, native
 * size and UV rect turn into screen quads with texture coordinates. Each test builds its own
 * UiWorld, sets up one component, and compares the result with numbers worked out by hand. Layout
 * units count y up from the bottom, while drawn quads count both y and v down from the top, so the
 * expected vertical values are flipped. One test shows that being drawn and being hit by the
 * pointer are decided separately.
 */
#include "platform/ui/Image.h"

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"

#include <gtest/gtest.h>

#include <optional>

namespace quodra {
namespace {

using testing::Quad;
using testing::UiWorld;

// Screen edges of a quad and its texture coordinates (v from the top, as drawn).
struct Expected {
    // Screen pixels; top is the smaller number because y counts down here.
    float left, right, top, bottom;
    float u0, u1, vTop, vBottom;
};

// Expands the edges into four corners, clockwise from the top-left, and compares them index by
// index, so a quad with the right area but another corner order fails. The checks are non-fatal,
// so one run reports each corner that is off.
void ExpectQuad(const Quad& q, const Expected& e) {
    const std::array<Vector2, 4> corners{Vector2{e.left, e.top}, Vector2{e.right, e.top}, Vector2{e.right, e.bottom},
                                         Vector2{e.left, e.bottom}};
    const std::array<Vector2, 4> uvs{Vector2{e.u0, e.vTop}, Vector2{e.u1, e.vTop}, Vector2{e.u1, e.vBottom},
                                     Vector2{e.u0, e.vBottom}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.corners[i].x, corners[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(q.corners[i].y, corners[i].y, 1e-3f) << "corner " << i;
        EXPECT_NEAR(q.uvs[i].x, uvs[i].x, 1e-5f) << "uv " << i;
        EXPECT_NEAR(q.uvs[i].y, uvs[i].y, 1e-5f) << "uv " << i;
    }
}

struct FillCase {
    const char* name;
    ImageType type;
    FillMethod method;
    FillOrigin origin;
    float amount;
    // Empty when nothing may be drawn at all, not even a quad of zero width.
    std::optional<Expected> quad;
};

// GoogleTest finds this by argument-dependent lookup and reports a failing case by its name
// instead of as raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ImageFillTest : public ::testing::TestWithParam<FillCase> {};

// A 400 x 200 image centred at (500, 500) on the 1920 x 1080 screen (x 300-700, y 480-680
// from the top) showing pixels (20, 10)-(120, 60) of a 200 x 100 texture.
TEST_P(ImageFillTest, FillAmountCutsTheQuadAndItsTextureRegionAlike) {
    const FillCase& c = GetParam();
    UiWorld world;
    Image* image = world.Box("Gauge", {500, 500}, {400, 200});
    const auto texture = Texture::Create(200, 100, Color::White());
    // The region counts from the texture's bottom: rows 10 to 60 of 100 become v 0.9 to 0.4 from
    // the top, and columns 20 to 120 of 200 become u 0.1 to 0.6.
    image->SetTexture(texture, UiRect{20, 10, 100, 50});
    image->SetType(c.type);
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);

    DrawList list;
    world.ui.Draw(list);
    const auto quads = testing::Quads(list);
    if (!c.quad) {
        EXPECT_TRUE(quads.empty());
        return;
    }
    // Fatal, because quads[0] is read next.
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], *c.quad);
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].texture, texture.get());
}

// A quarter fill keeps 100 of the 400 pixels and 0.25 x 0.5 = 0.125 of u: from the left that is x
// 300 to 400 with u 0.1 to 0.225, from the right x 600 to 700 with u 0.475 to 0.6. Vertical Start
// is the bottom edge, so half a fill keeps y 580 to 680. An amount of 1.4 must give the same quad
// as 1.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFillTest,
    ::testing::Values(FillCase{"SimpleIgnoresTheAmount", ImageType::Simple, FillMethod::Horizontal, FillOrigin::Start,
                               0.25f, Expected{300, 700, 480, 680, 0.1f, 0.6f, 0.4f, 0.9f}},
                      FillCase{"FromTheLeft", ImageType::Filled, FillMethod::Horizontal, FillOrigin::Start, 0.25f,
                               Expected{300, 400, 480, 680, 0.1f, 0.225f, 0.4f, 0.9f}},
                      FillCase{"FromTheRight", ImageType::Filled, FillMethod::Horizontal, FillOrigin::End, 0.25f,
                               Expected{600, 700, 480, 680, 0.475f, 0.6f, 0.4f, 0.9f}},
                      FillCase{"FromTheBottom", ImageType::Filled, FillMethod::Vertical, FillOrigin::Start, 0.5f,
                               Expected{300, 700, 580, 680, 0.1f, 0.6f, 0.65f, 0.9f}},
                      FillCase{"Full", ImageType::Filled, FillMethod::Horizontal, FillOrigin::Start, 1.0f,
                               Expected{300, 700, 480, 680, 0.1f, 0.6f, 0.4f, 0.9f}},
                      FillCase{"Empty", ImageType::Filled, FillMethod::Horizontal, FillOrigin::Start, 0.0f,
                               std::nullopt},
                      FillCase{"OverfullIsFull", ImageType::Filled, FillMethod::Horizontal, FillOrigin::Start, 1.4f,
                               Expected{300, 700, 480, 680, 0.1f, 0.6f, 0.4f, 0.9f}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(ImageTest, AnInvisibleImageDrawsNothingAndStillTakesThePointer) {
    UiWorld world;
    Image* image = world.Box("Catcher", {500, 500}, {400, 200});
    // Only the alpha is zero; the image stays enabled and a raycast target.
    image->SetColor(Color{1.0f, 1.0f, 1.0f, 0.0f});
    image->SetRaycastTarget(true);
    DrawList list;
    world.ui.Draw(list);
    EXPECT_TRUE(testing::Quads(list).empty());
    EXPECT_EQ(world.ui.Raycast({500.0f, 500.0f}).object, &image->GetGameObject());
}

TEST(ImageTest, NativeSizeIsThePixelRegionOfTheSpriteOrTexture) {
    UiWorld world;
    Image* image = world.Box("Icon", {500, 500}, {10, 10});
    const auto texture = Texture::Create(64, 32);
    LogCapture log;
    // Columns 40 to 80 overrun the 64-pixel width, so the region is cut to 24 columns with one
    // warning. The log capture has to exist before this call to see it.
    image->SetTexture(texture, UiRect{40, 0, 40, 32});
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(image->PixelRect(), (UiRect{40, 0, 24, 32}));
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(image->GetGameObject()).Size(), (Vector2{24, 32}));

    // The sprite replaces the region set above but shares its texture, so the native size changes
    // to 16 x 8 while GetTexture still returns the same pointer.
    const auto sprite = Sprite::Create(texture, TextureRect{8, 4, 16, 8}, {0.0f, 1.0f}, 100.0f);
    image->SetSprite(sprite);
    EXPECT_EQ(image->GetSprite(), sprite);
    EXPECT_EQ(image->GetTexture(), texture);
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(image->GetGameObject()).Size(), (Vector2{16, 8}));
    // The sprite's region, v counted from the top of the 32-pixel texture.
    const auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    // Corner 0 is the top-left: the sprite's upper edge is row 4 + 8 = 12, which gives v 0.625,
    // and its lower edge at row 4 gives 0.875.
    EXPECT_EQ(quads[0].uvs[0], (Vector2{8.0f / 64.0f, 1.0f - 12.0f / 32.0f}));
    EXPECT_EQ(quads[0].uvs[2], (Vector2{24.0f / 64.0f, 1.0f - 4.0f / 32.0f}));
}

TEST(RawImageTest, AUvRectWiderThanOneTilesAndItsPositionScrolls) {
    UiWorld world;
    GameObject* object = world.Element("Pattern", nullptr, {0, 0}, {0, 0}, {400, 200}, {500, 500});
    RawImage* image = object->AddComponent<RawImage>();
    image->SetTexture(Texture::Create(16, 16, Color::White()));

    // u runs from 0.5 to 2.5 over 400 pixels, so one whole texture is 200 pixels wide. The quad is
    // split where u crosses a whole number, at x 400 and 600, and the next piece starts again at u
    // 0.
    image->SetUvRect({0.5f, 0.0f, 2.0f, 1.0f});
    auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 3u);
    ExpectQuad(quads[0], {300, 400, 480, 680, 0.5f, 1.0f, 0.0f, 1.0f});
    ExpectQuad(quads[1], {400, 600, 480, 680, 0.0f, 1.0f, 0.0f, 1.0f});
    ExpectQuad(quads[2], {600, 700, 480, 680, 0.0f, 0.5f, 0.0f, 1.0f});

    // Scrolled by a quarter texture to the right, and half of it up.
    image->SetUvRect({0.75f, 0.5f, 2.0f, 1.0f});
    quads = world.Draw();
    ASSERT_EQ(quads.size(), 6u);
    // Three columns, split at x 350 and 550, times two rows, split at y 580, make six quads. The
    // bottom row comes first, so quads[0] is the bottom-left piece and quads[5] the top-right one.
    ExpectQuad(quads[0], {300, 350, 580, 680, 0.75f, 1.0f, 0.0f, 0.5f});
    ExpectQuad(quads[5], {550, 700, 480, 580, 0.0f, 0.75f, 0.5f, 1.0f});

    // A negative width mirrors the texture.
    image->SetUvRect({1.0f, 0.0f, -1.0f, 1.0f});
    quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], {300, 700, 480, 680, 1.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace
}  // namespace quodra
