#include "gameplay/CheckTransparency.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quodra {
namespace {

TEST(CheckTransparencyTest, MoreThanNinetyPercentIsNeededCountedInSixtyFourBits) {
    struct Case {
        std::int64_t painted;
        std::int64_t opaque;
        bool covered;
    };
    const Case cases[] = {
        {9, 10, false},                     // exactly 90 %
        {90, 100, false},
        {91, 100, true},
        {900'001, 1'000'000, true},         // just past it
        {30'000'000, 33'333'333, true},     // painted x 100 does not fit 32 bits
        {29'999'999, 33'333'333, false},
        {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTransparency::IsCovered(c.painted, c.opaque), c.covered) << c.painted << " of " << c.opaque;
}

// One component on a scene object, fed a picture and masks of its own.
struct Checker {
    testing::TestRuntime runtime;
    CheckTransparency* check = GameObject::Create("Check")->AddComponent<CheckTransparency>();
};

TEST(CheckTransparencyTest, OnlyOpaquePixelsUnderAPaintedMaskPixelCountFromTheBottomRowUp) {
    Checker rig;
    // 4x2: the bottom row opaque except its last pixel; the top row clear.
    auto picture = Texture::Create(4, 2, Color::Clear());
    for (int x = 0; x < 3; ++x) picture->SetPixel(x, 0, Color::White());
    rig.check->Setup(picture);
    EXPECT_EQ(rig.check->NonTransparentPixels(), 3);

    auto mask = RenderTexture::Create(4, 2);
    mask->SetValue(0, 0, 255);  // painted and opaque
    mask->SetValue(3, 0, 255);  // painted, clear picture
    mask->SetValue(1, 1, 255);  // painted, clear picture
    EXPECT_FALSE(rig.check->UpdatePicture(*mask));
    EXPECT_EQ(rig.check->PaintedPixels(), 1);
    mask->SetValue(1, 0, 1);
    mask->SetValue(2, 0, 7);  // any red value counts
    EXPECT_TRUE(rig.check->UpdatePicture(*mask));
    EXPECT_EQ(rig.check->PaintedPixels(), 3);
}

TEST(CheckTransparencyTest, AMaskOfAnotherSizeNeverPassesAndAPictureWithNothingToPaintAlwaysDoes) {
    Checker rig;
    rig.check->Setup(Texture::Create(4, 4, Color::White()));
    auto full = RenderTexture::Create(8, 2);
    full->Clear(255);
    EXPECT_FALSE(rig.check->UpdatePicture(*full));

    // Nothing opaque: the child must not be left painting forever.
    rig.check->Setup(Texture::Create(4, 4, Color::Clear()));
    EXPECT_EQ(rig.check->NonTransparentPixels(), 0);
    EXPECT_TRUE(rig.check->UpdatePicture(*RenderTexture::Create(4, 4)));
    rig.check->Setup(nullptr);
    EXPECT_TRUE(rig.check->UpdatePicture(*RenderTexture::Create(1, 1)));
}

TEST(CheckTransparencyTest, SetupForgetsTheLastLevelsPicture) {
    Checker rig;
    rig.check->Setup(Texture::Create(2, 2, Color::White()));
    auto mask = RenderTexture::Create(2, 2);
    mask->Clear(255);
    EXPECT_TRUE(rig.check->UpdatePicture(*mask));
    auto half = Texture::Create(2, 2, Color::Clear());
    half->SetPixel(0, 1, Color::White());
    rig.check->Setup(half);
    EXPECT_EQ(rig.check->NonTransparentPixels(), 1);
    EXPECT_EQ(rig.check->PaintedPixels(), 0);
    mask->SetValue(0, 1, 0);
    EXPECT_FALSE(rig.check->UpdatePicture(*mask));
}

}  // namespace
}  // namespace quodra
