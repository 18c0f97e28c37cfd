#include "platform/render/Texture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quodra
