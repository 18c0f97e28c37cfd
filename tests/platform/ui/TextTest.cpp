#include "platform/ui/Text.h"

#include "UiTestSupport.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quodra {
namespace {

using testing::Quad;
using testing::ScreenScope;
using testing::UiWorld;

// A label in a 600 x 100 rect centred at (960, 540).
Text* Label(UiWorld& world, const std::string& text, Vector2 size = {600, 100}) {
    GameObject* object = world.Element("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    Text* label = object->AddComponent<Text>();
    label->SetFont("ComicNeue-Regular.otf");
    label->SetFontSize(40);
    label->SetText(text);
    return label;
}

TEST(TextTest, RasterisedOnlyWhenWhatItShowsChanges) {
    UiWorld world;
    Text* label = Label(world, "Hello");
    DrawList list;
    for (int frame = 0; frame < 5; ++frame) {
        list.Clear();
        world.ui.Draw(list);
    }
    EXPECT_EQ(label->RasterisationCount(), 1);
    ASSERT_EQ(testing::Quads(list).size(), 1u);
    const Texture* first = list.Commands()[0].texture;
    ASSERT_NE(first, nullptr);
    // White glyphs: the colour comes from the vertices.
    const auto& rgba = first->Rgba();
    EXPECT_TRUE(std::any_of(rgba.begin(), rgba.end(), [](std::uint8_t b) { return b != 255 && b != 0; }));

    // Colour and placement only change vertices; a gradient is multiplied into a copy of
    // the glyphs once, so the quad keeps one colour (far cheaper to draw).
    label->SetColor({1.0f, 0.5f, 0.5f, 0.5f});
    label->SetGradient(TextGradient::Vertical({1, 1, 0, 1}, {0, 0, 1, 1}));
    label->GetTransform().SetLocalRotation(20.0f);
    RectTransform::Of(label->GetGameObject()).SetAnchoredPosition({100.0f, 0.0f});
    auto quads = world.Draw();
    EXPECT_EQ(label->RasterisationCount(), 1);
    ASSERT_EQ(quads.size(), 1u);
    for (const Color& corner : quads[0].colors) EXPECT_EQ(corner, (Color{1.0f, 0.5f, 0.5f, 0.5f}));
    list.Clear();
    world.ui.Draw(list);
    const Texture* tinted = list.Commands()[0].texture;
    ASSERT_NE(tinted, nullptr);
    EXPECT_NE(tinted, first);
    // The first opaque glyph pixel from the top is yellowish, the first from the bottom bluish.
    const auto opaqueRow = [&](bool fromTop) {
        for (int i = 0; i < tinted->Height(); ++i) {
            const int row = fromTop ? i : tinted->Height() - 1 - i;
            for (int x = 0; x < tinted->Width(); ++x)
                if (tinted->Rgba()[(static_cast<std::size_t>(row) * tinted->Width() + x) * 4 + 3] > 200)
                    return &tinted->Rgba()[(static_cast<std::size_t>(row) * tinted->Width() + x) * 4];
        }
        return static_cast<const std::uint8_t*>(nullptr);
    };
    const std::uint8_t* top = opaqueRow(true);
    const std::uint8_t* bottom = opaqueRow(false);
    ASSERT_TRUE(top && bottom);
    EXPECT_GT(top[0], top[2]);
    EXPECT_GT(bottom[2], bottom[0]);
    list.Clear();
    world.ui.Draw(list);
    EXPECT_EQ(list.Commands()[0].texture, tinted) << "made once, not every frame";

    label->SetText("Hello");  // the same text
    world.Draw();
    EXPECT_EQ(label->RasterisationCount(), 1);
    label->SetText("World");
    world.Draw();
    world.Draw();
    EXPECT_EQ(label->RasterisationCount(), 2);

    // An outline draws under the glyphs in its own colour, faded with the label.
    label->SetOutline(3.0f, {1, 0, 0, 1});
    quads = world.Draw();
    EXPECT_EQ(label->RasterisationCount(), 3);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].colors[0], (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(quads[1].colors[0], (Color{1.0f, 0.5f, 0.5f, 0.5f}));  // the gradient is in the glyphs

    label->SetFontSize(50);
    world.Draw();
    EXPECT_EQ(label->RasterisationCount(), 4);

    // A smaller window renders smaller glyphs, for the same canvas size.
    list.Clear();
    world.ui.Draw(list);
    const int fullHeight = list.Commands().back().texture->Height();
    ScreenScope half(960, 540);
    list.Clear();
    world.ui.Draw(list);
    EXPECT_EQ(label->RasterisationCount(), 5);
    EXPECT_NEAR(list.Commands().back().texture->Height(), fullHeight / 2.0, 3.0);
}

struct AlignCase {
    const char* name;
    UiAlignment alignment;
    int corner;     // the quad corner that sits on the rect's same corner, or -1 for the centre
    Vector2 point;  // screen pixels
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignTest, TheTextBlockSitsInTheRectByItsAlignment) {
    const AlignCase& c = GetParam();
    UiWorld world;
    Text* label = Label(world, "Hello");  // rect x 660-1260, y 490-590 from the top
    label->SetAlignment(c.alignment);
    const auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    const Vector2 at =
        c.corner >= 0 ? q.corners[static_cast<std::size_t>(c.corner)] : (q.corners[0] + q.corners[2]) * 0.5f;
    EXPECT_NEAR(at.x, c.point.x, 0.51f);
    EXPECT_NEAR(at.y, c.point.y, 0.51f);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest,
                         ::testing::Values(AlignCase{"UpperLeft", UiAlignment::UpperLeft, 0, {660, 490}},
                                           AlignCase{"LowerRight", UiAlignment::LowerRight, 2, {1260, 590}},
                                           AlignCase{"MiddleCenter", UiAlignment::MiddleCenter, -1, {960, 540}}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST(TextTest, BestFitShrinksLongTextIntoItsRect) {
    UiWorld world;
    Text* label = Label(world, "The quick brown fox jumps over the lazy dog again and again", {300, 60});
    label->SetBestFit(true, 8, 80);
    auto quads = world.Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_LT(label->UsedFontSize(), 40);
    EXPECT_GE(label->UsedFontSize(), 8);
    EXPECT_LE(quads[0].corners[1].x - quads[0].corners[0].x, 300.0f);
    EXPECT_LE(quads[0].corners[3].y - quads[0].corners[0].y, 60.0f);

    label->SetText("Hi");
    RectTransform::Of(label->GetGameObject()).SetSizeDelta({300, 120});
    world.Draw();
    EXPECT_EQ(label->UsedFontSize(), 80);
}

TEST(TextTest, GlyphsTheFontLacksComeFromTheFallbackOnTheSameLine) {
    testing::TestRuntime runtime;  // points the font folder at the build's assets
    Font* comic = FontLibrary::Get("ComicNeue-Regular.otf");
    Font* dejavu = FontLibrary::Get(FontLibrary::FallbacksFor("ComicNeue-Regular.otf").front());
    ASSERT_NE(comic, nullptr);
    ASSERT_NE(dejavu, nullptr);
    ASSERT_FALSE(comic->HasGlyph(U'Ж'));
    comic->Use(30, 0);
    dejavu->Use(30, 0);
    const int a = comic->Measure("A");
    const int zhe = dejavu->Measure("Ж");

    TextRasterizer::Request request;
    request.font = comic;
    request.fallbacks = {dejavu};
    request.pixelSize = 30;
    request.text = "AЖ";
    EXPECT_EQ(TextRasterizer::Measure(request).width, a + zhe);
    const TextRasterizer::Result result = TextRasterizer::Rasterise(request);
    ASSERT_NE(result.fill, nullptr);
    EXPECT_EQ(result.block.width, a + zhe);
    // Two lines, the second wider; invalid UTF-8 shows as a replacement mark, not a crash.
    request.text = "A\nЖЖ\xff";
    const TextRasterizer::Size twoLines = TextRasterizer::Measure(request);
    EXPECT_GT(twoLines.width, 2 * zhe);
    EXPECT_EQ(twoLines.height, comic->LineSkip() + comic->Height());
}

// The alpha of a rasterised line, one byte a pixel, as Font::Render gives it.
std::vector<std::uint8_t> Coverage(const Texture& texture) {
    std::vector<std::uint8_t> alpha;
    for (std::size_t i = 3; i < texture.Rgba().size(); i += 4) alpha.push_back(texture.Rgba()[i]);
    return alpha;
}

TEST(TextTest, RightToLeftScriptsAreShapedAndReadFromTheRight) {
    testing::TestRuntime runtime;
    Font* dejavu = FontLibrary::Get("DejaVuSans.ttf");
    ASSERT_NE(dejavu, nullptr);
    dejavu->Use(30, 0);
    TextRasterizer::Request request;
    request.font = dejavu;
    request.pixelSize = 30;

    // Lam then alef join into one ligature, narrower than the two letters on their own.
    request.text = "\u0644\u0627";
    EXPECT_LT(TextRasterizer::Measure(request).width, dejavu->Measure("\u0644") + dejavu->Measure("\u0627"));

    // Hebrew has no joining: read from the right, alef-bet draws as bet-alef laid left to right.
    const Font::Bitmap reversed = dejavu->Render("\u05D1\u05D0");
    for (const char* line : {"\u05D0\u05D1", "\u05D0\u05D1!"}) {
        request.text = line;
        const TextRasterizer::Result result = TextRasterizer::Rasterise(request);
        ASSERT_NE(result.fill, nullptr);
        const std::vector<std::uint8_t> got = Coverage(*result.fill);
        if (std::string_view(line).ends_with("!")) {
            // The closing mark belongs to the right-to-left line: it ends up on the left.
            const Font::Bitmap mark = dejavu->Render("!");
            EXPECT_EQ(result.block.width, mark.width + reversed.width);
            int leftInk = 0;
            for (int y = 0; y < result.fill->Height(); ++y)
                for (int x = 0; x < mark.width / 2; ++x) leftInk += got[std::size_t(y * result.fill->Width() + x)];
            EXPECT_GT(leftInk, 0);
        } else {
            ASSERT_EQ(result.fill->Width(), reversed.width);
            ASSERT_EQ(result.fill->Height(), reversed.height);
            EXPECT_EQ(got, reversed.coverage);
        }
    }
    // Shaping is left at the default for plain measures.
    EXPECT_EQ(dejavu->Measure("AB"), TextRasterizer::Measure({.font = dejavu, .text = "AB", .pixelSize = 30}).width);
}

TEST(TextTest, AMissingFontLogsOneErrorNamingItAndDrawsNothing) {
    UiWorld world;
    Text* label = Label(world, "Hello");
    label->SetFont("NoSuchFont-Regular.ttf");
    Text* other = Label(world, "Again");
    other->SetFont("NoSuchFont-Regular.ttf");
    LogCapture log;
    EXPECT_TRUE(world.Draw().empty());
    EXPECT_TRUE(world.Draw().empty());
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((FontLibrary::Folder() / "NoSuchFont-Regular.ttf").string()), std::string::npos);
    EXPECT_EQ(label->RasterisationCount(), 0);
}

}  // namespace
}  // namespace quodra
