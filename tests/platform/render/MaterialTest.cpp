#include "platform/render/Material.h"

#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

class MaskRevealTest : public ::testing::Test {
protected:
    MaskRevealTest() {
        material.SetTexture(Material::kMainTex, white);
        material.SetTexture(Material::kRevealTex, coloured);
        material.SetTexture(Material::kMaskTex, mask);
    }

    std::shared_ptr<Texture> white = Texture::Create(8, 4, kWhite);
    std::shared_ptr<Texture> coloured = Texture::Create(8, 4, kRed);
    std::shared_ptr<RenderTexture> mask = RenderTexture::Create(8, 4);
    Material material{MaterialKind::MaskReveal};
};

TEST_F(MaskRevealTest, ShowsTheMainPictureWhereTheMaskIsEmptyAndTheRevealWherePainted) {
    mask->SetValue(1, 0, 255);
    mask->SetValue(2, 3, 128);
    std::shared_ptr<Texture> shown = material.Resolve(nullptr);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Width(), 8);
    EXPECT_EQ(shown->GetPixel(0, 0), kWhite);
    EXPECT_EQ(shown->GetPixel(1, 0), kRed);
    EXPECT_EQ(shown->GetPixel(2, 3), Color::FromBytes(255, 127, 127));

    // Later strokes update the picture; what was painted before stays.
    mask->SetValue(7, 3, 255);
    shown = material.Resolve(nullptr);
    EXPECT_EQ(shown->GetPixel(7, 3), kRed);
    EXPECT_EQ(shown->GetPixel(1, 0), kRed);
    EXPECT_EQ(shown->GetPixel(6, 3), kWhite);

    // A cleared mask shows the main picture again everywhere.
    mask->Clear();
    shown = material.Resolve(nullptr);
    EXPECT_EQ(shown->GetPixel(1, 0), kWhite);
    EXPECT_EQ(shown->GetPixel(7, 3), kWhite);
}

TEST_F(MaskRevealTest, FollowsChangesOfThePicturesAndTheMaskSlotNames) {
    mask->SetValue(3, 1, 255);
    const std::uint64_t before = material.Resolve(nullptr)->Version();
    EXPECT_EQ(material.Resolve(nullptr)->Version(), before);  // nothing changed: no recomposing

    white->SetPixel(0, 0, {0, 0, 1, 1});
    coloured->SetPixel(3, 1, {0, 1, 0, 1});
    std::shared_ptr<Texture> shown = material.Resolve(nullptr);
    EXPECT_EQ(shown->GetPixel(0, 0), (Color{0, 0, 1, 1}));
    EXPECT_EQ(shown->GetPixel(3, 1), (Color{0, 1, 0, 1}));

    // Without a reveal picture, painted areas turn transparent, keeping the main colour.
    material.ClearTexture(Material::kRevealTex);
    shown = material.Resolve(nullptr);
    EXPECT_EQ(shown->GetPixel(3, 1).a, 0.0f);
    EXPECT_EQ(shown->GetPixel(2, 1), kWhite);

    // The mask may also sit in "_SplatTex".
    auto other = RenderTexture::Create(8, 4);
    other->SetValue(5, 2, 255);
    material.ClearTexture(Material::kMaskTex);
    material.SetTexture(Material::kSplatTex, other);
    shown = material.Resolve(nullptr);
    EXPECT_EQ(shown->GetPixel(5, 2).a, 0.0f);
    EXPECT_EQ(shown->GetPixel(3, 1), kWhite);
}

TEST_F(MaskRevealTest, AMaskOfAnotherSizeIsStretchedOverThePicture) {
    auto coarse = RenderTexture::Create(2, 1);
    coarse->SetValue(1, 0, 255);  // the right half
    material.SetTexture(Material::kMaskTex, coarse);
    std::shared_ptr<Texture> shown = material.Resolve(nullptr);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(shown->GetPixel(3, y), kWhite);
        EXPECT_EQ(shown->GetPixel(4, y), kRed);
    }
}

TEST(MaterialTest, SlotsHoldEitherKindAndUnlitDrawsItsMainTexture) {
    Material material;
    auto picture = Texture::Create(2, 2);
    auto own = Texture::Create(4, 4);
    EXPECT_EQ(material.Resolve(own), own);
    material.SetTexture(Material::kMainTex, picture);
    EXPECT_EQ(material.Resolve(own), picture);
    EXPECT_EQ(material.GetRenderTexture(Material::kMainTex), nullptr);
    material.SetTexture("_Other", RenderTexture::Create(2, 2));
    EXPECT_EQ(material.GetTexture("_Other"), nullptr);
    EXPECT_TRUE(material.GetRenderTexture("_Other"));
    material.SetTexture(Material::kMainTex, std::shared_ptr<Texture>());
    EXPECT_FALSE(material.HasTexture(Material::kMainTex));
    EXPECT_EQ(Material(MaterialKind::MaskReveal).Resolve(nullptr), nullptr);
}

// A rectangle cut from a picture gets a light line along the edges of what shows and
// along its own sides, inside what shows only; it is made once per picture change.
TEST(MaterialTest, AnOutlineRimsWhatShowsOfASpritesRectangle) {
    const Color red{1, 0, 0, 1};
    auto picture = Texture::Create(20, 20);  // clear, with a red block over pixels 4-15
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 16; ++x) picture->SetPixel(x, y, red);
    Material material(MaterialKind::Outline);
    material.SetOutline({.color = {1, 1, 1, 1}, .width = 2});
    // The left half of the picture: the block's cut side is at x = 9.
    const Material::SpriteDraw drawn = material.ResolveSprite(picture, {0, 0, 10, 20});
    ASSERT_NE(drawn.texture, nullptr);
    ASSERT_NE(drawn.texture, picture);
    EXPECT_EQ(drawn.texture->Width(), 10);
    EXPECT_EQ(drawn.texture->Height(), 20);
    EXPECT_EQ(drawn.rect, (TextureRect{0, 0, 10, 20}));
    const Texture& out = *drawn.texture;
    struct Case {
        const char* what;
        int x, y;
        Color expected;
    };
    for (const Case& c : {Case{"the block's left edge", 4, 10, Color::White()},
                          Case{"a pixel in from it", 5, 10, Color::White()},
                          Case{"two pixels in", 6, 10, red},
                          Case{"the cut side", 9, 10, Color::White()},
                          Case{"the block's bottom edge", 7, 4, Color::White()},
                          Case{"clear beside the block", 3, 10, Color::Clear()},
                          Case{"clear below it", 7, 2, Color::Clear()}})
        EXPECT_EQ(out.GetPixel(c.x, c.y), c.expected) << c.what;

    // Asked again, the same outline; once the picture changes, a new one.
    EXPECT_EQ(material.ResolveSprite(picture, {0, 0, 10, 20}).texture, drawn.texture);
    picture->SetPixel(7, 10, Color::Clear());
    const std::shared_ptr<Texture> again = material.ResolveSprite(picture, {0, 0, 10, 20}).texture;
    EXPECT_NE(again, drawn.texture);
    EXPECT_EQ(again->GetPixel(7, 11), Color::White()) << "beside the new hole";
    // A fractional rectangle keeps its exact part of the whole pixels around it.
    EXPECT_EQ(material.ResolveSprite(picture, {10, 6.5f, 10, 3.25f}).rect, (TextureRect{0, 0.5f, 10, 3.25f}));
}

}  // namespace
}  // namespace quodra
