#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quodra {
namespace {

TEST(TextureTest, ChangesWithAnAreaAreRecordedAndAWholeChangeResetsTheRecord) {
    auto texture = Texture::Create(64, 32);
    const auto made = texture->Version();
    EXPECT_EQ(texture->ChangedSince(made), PixelRect{});
    EXPECT_EQ(texture->ChangedSince(0), std::nullopt) << "from before it existed";

    texture->MarkChanged({4, 5, 2, 2});
    const auto first = texture->Version();
    EXPECT_GT(first, made);
    texture->SetPixel(10, 1, Color::White());
    EXPECT_EQ(texture->ChangedSince(made), (PixelRect{4, 1, 7, 6}));
    EXPECT_EQ(texture->ChangedSince(first), (PixelRect{10, 1, 1, 1}));

    // Clipped to the texture; nothing inside it is no change at all.
    const auto before = texture->Version();
    texture->MarkChanged({60, 30, 10, 10});
    EXPECT_EQ(texture->ChangedSince(before), (PixelRect{60, 30, 4, 2}));
    const auto clipped = texture->Version();
    texture->MarkChanged({100, 100, 5, 5});
    EXPECT_EQ(texture->Version(), clipped);

    // A change without an area is the whole texture for every earlier version.
    texture->MarkChanged();
    EXPECT_EQ(texture->ChangedSince(clipped), std::nullopt);
    EXPECT_EQ(texture->ChangedSince(texture->Version()), PixelRect{});

    // A reader too far behind the record is told to take everything.
    const auto start = texture->Version();
    for (int i = 0; i < 200; ++i) texture->MarkChanged({0, 0, 1, 1});
    EXPECT_EQ(texture->ChangedSince(start), std::nullopt);
    EXPECT_EQ(texture->ChangedSince(texture->Version() - 1), (PixelRect{0, 0, 1, 1}));
}

// What shows of a picture, and whether it needs blending, for loaded pictures.
TEST(TextureTest, TheVisibleAreaHoldsEveryPixelThatShowsAndOnlyAFullyOpaquePictureIsOpaque) {
    struct Case {
        const char* what;
        std::function<std::uint8_t(int x, int row)> alpha;  // row 0 is the top row
        PixelRect visible;
        bool opaque;
    };
    const Case cases[] = {
        {"all opaque", [](int, int) { return 255; }, {0, 0, 8, 6}, true},
        {"all clear", [](int, int) { return 0; }, {}, false},
        {"one faint pixel", [](int x, int row) { return x == 6 && row == 1 ? 1 : 0; }, {6, 4, 1, 1}, false},
        {"a block at the top left", [](int x, int row) { return x < 3 && row < 2 ? 255 : 0; }, {0, 4, 3, 2}, false},
        {"opaque but one pixel", [](int x, int row) { return x == 7 && row == 5 ? 254 : 255; }, {0, 0, 8, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> rgba(8 * 6 * 4, 200);
        for (int row = 0; row < 6; ++row)
            for (int x = 0; x < 8; ++x) rgba[(static_cast<std::size_t>(row) * 8 + x) * 4 + 3] = c.alpha(x, row);
        const auto texture = Texture::FromRgba(8, 6, std::move(rgba));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->VisibleArea(), c.visible);
        EXPECT_EQ(texture->Opaque(), c.opaque);
    }
}

TEST(TextureTest, APaintedAreaWidensWhatShowsWithoutARescanAndAWholeChangeLooksAgain) {
    auto texture = Texture::Create(16, 16, Color::White());
    EXPECT_TRUE(texture->Opaque());
    // Cleared by hand, then said to have changed as a whole: looked at anew.
    for (std::size_t i = 3; i < texture->Rgba().size(); i += 4) texture->MutableRgba()[i] = 0;
    texture->MarkChanged();
    EXPECT_EQ(texture->VisibleArea(), PixelRect{});
    EXPECT_FALSE(texture->Opaque());

    // A change of an area counts all of it as showing, whatever was written.
    texture->MarkChanged({2, 3, 4, 1});
    texture->SetPixel(10, 12, Color::White());
    EXPECT_EQ(texture->VisibleArea(), (PixelRect{2, 3, 9, 10}));

    // Filled opaque, but said by area: it still blends until a whole change says otherwise.
    std::fill(texture->MutableRgba().begin(), texture->MutableRgba().end(), std::uint8_t{255});
    texture->MarkChanged({0, 0, 16, 16});
    EXPECT_FALSE(texture->Opaque());
    texture->MarkChanged();
    EXPECT_TRUE(texture->Opaque());
    EXPECT_EQ(texture->VisibleArea(), (PixelRect{0, 0, 16, 16}));
}

}  // namespace
}  // namespace quodra
