// A subset shapes its characters exactly as the whole font does: same glyph outlines in the
// same places, for the scripts whose shaping depends on the layout tables (Arabic joining
// forms and ligatures, Hebrew points, Thai marks stacked over vowels) and the CJK fonts.
#include "FontSubsetter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quodra::fonts {
namespace {

namespace fs = std::filesystem;

const fs::path kDebianFonts = "/usr/share/fonts/truetype";

// One glyph as the shaper placed it, with its outline's box: glyph ids differ between a
// font and its subset, so a glyph is known by its outline and placement.
struct Placed {
    unsigned cluster;
    hb_position_t xAdvance, xOffset, yOffset;
    hb_glyph_extents_t extents;
    bool operator==(const Placed& o) const {
        return cluster == o.cluster && xAdvance == o.xAdvance && xOffset == o.xOffset && yOffset == o.yOffset &&
               extents.x_bearing == o.extents.x_bearing && extents.y_bearing == o.extents.y_bearing &&
               extents.width == o.extents.width && extents.height == o.extents.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "{cluster " << p.cluster << " advance " << p.xAdvance << " offset " << p.xOffset << ","
               << p.yOffset << " box " << p.extents.x_bearing << "," << p.extents.y_bearing << " "
               << p.extents.width << "x" << p.extents.height << "}";
}

std::vector<Placed> Shape(hb_blob_t* blob, const std::string& text) {
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);  // script and direction from the text, as the game sets them
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<Placed> placed;
    for (unsigned i = 0; i < count; ++i) {
        Placed p{info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset, {}};
        hb_font_get_glyph_extents(font, info[i].codepoint, &p.extents);
        placed.push_back(p);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    return placed;
}

std::set<char32_t> CharactersOf(const std::string& utf8) {
    std::set<char32_t> out;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, -1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    for (unsigned i = 0; i < count; ++i) out.insert(info[i].codepoint);
    hb_buffer_destroy(buffer);
    return out;
}

struct ShapingCase {
    const char* name;
    const char* font;  // below /usr/share/fonts/truetype
    const char* text;
};

void PrintTo(const ShapingCase& c, std::ostream* out) { *out << c.name << " in " << c.font; }

// Texts whose shapes come from GSUB/GPOS: joining forms and the lam-alef ligature, points
// placed on Hebrew letters, Thai tone marks lifted over upper vowels, full-width CJK marks.
const ShapingCase kShapingCases[] = {
    {"ArabicJoiningAndLigature", "dejavu/DejaVuSans.ttf", "المزرعة لا"},
    {"ArabicBold", "dejavu/DejaVuSans-Bold.ttf", "المركبات، الحديقة"},
    {"HebrewPoints", "dejavu/DejaVuSans.ttf", "שָׁלוֹם גַּן"},
    {"ThaiStackedMarks", "tlwg/Loma.ttf", "น้ำ ที่ ปู่"},
    {"ThaiBold", "tlwg/Loma-Bold.ttf", "ฟาร์ม ทะเล"},
    {"Chinese", "droid/DroidSansFallbackFull.ttf", "农场，花园！"},
    {"Korean", "nanum/NanumSquareRoundR.ttf", "농장 바다"},
    {"LatinKerning", "dejavu/DejaVuSans.ttf", "AVATAR Tŷ"},
};

class FontSubsetterShapingTest : public ::testing::TestWithParam<ShapingCase> {};

TEST_P(FontSubsetterShapingTest, TheSubsetShapesLikeTheWholeFont) {
    const ShapingCase& c = GetParam();
    const fs::path file = kDebianFonts / c.font;
    const FontSubsetter subsetter(file);
    // Only the text's own characters: what the shaper reaches beyond them must come from
    // the layout closure.
    const std::string subset = subsetter.Subset(CharactersOf(c.text));
    ASSERT_LT(subset.size(), fs::file_size(file));

    hb_blob_t* whole = hb_blob_create_from_file_or_fail(file.c_str());
    ASSERT_NE(whole, nullptr);
    hb_blob_t* cut =
        hb_blob_create(subset.data(), static_cast<unsigned>(subset.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    const std::vector<Placed> expected = Shape(whole, c.text);
    const std::vector<Placed> actual = Shape(cut, c.text);
    EXPECT_EQ(actual, expected);
    hb_blob_destroy(cut);
    hb_blob_destroy(whole);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FontSubsetterShapingTest, ::testing::ValuesIn(kShapingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontSubsetterTest, KeepsTheAskedCharactersTheFontHasAndNoOthers) {
    const FontSubsetter whole(kDebianFonts / "dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(whole.Covers(U'Q'));
    ASSERT_FALSE(whole.Covers(U'农'));
    const std::string bytes = whole.Subset({U'A', U'ж', U'农'});
    const testing::TempDir dir;
    const FontSubsetter subset(dir.Write("subset.ttf", bytes));
    EXPECT_TRUE(subset.Covers(U'A'));
    EXPECT_TRUE(subset.Covers(U'ж'));
    EXPECT_FALSE(subset.Covers(U'Q'));
    EXPECT_FALSE(subset.Covers(U'农'));
}

}  // namespace
}  // namespace quodra::fonts
