// The build's font step on string files of its own: a character no font has fails it with
// the file, key and code, and writes nothing; otherwise every font is written keeping the
// string files' and the base list's characters it has, the whole fonts byte for byte.
#include "FontSubsetBake.h"

#include "FontSubsetError.h"
#include "FontSubsetter.h"
#include "SubsetCharacters.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quodra::fonts {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kLoma = "/usr/share/fonts/truetype/tlwg/Loma.ttf";
const fs::path kComic = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf";

// Binary mode, so that the comparison of whole fonts sees the bytes as they are on disk.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a temporary directory holding the base list, the string files and the output. A
// test must write its sources before it calls Run.
class FontSubsetBakeTest : public ::testing::Test {
protected:
    // The order of the fonts matters to the tests: results come back with the subset fonts first,
    // then the whole ones, so index 0 is DejaVu Sans and index 2 is Comic Neue.
    FontSubsetSettings Settings() const {
        return {.baseList = m_dir.Path() / "base.txt",
                .strings = m_dir.Path() / "strings",
                .out = m_dir.Path() / "fonts",
                .fonts = {kDejaVu, kLoma},
                .wholeFonts = {kComic}};
    }
    void WriteBase(std::string_view text) const { m_dir.Write("base.txt", text); }
    void WriteStrings(const std::string& file, std::string_view json) const { m_dir.Write("strings/" + file, json); }

    testing::TempDir m_dir;
};

// Exactly one problem is expected, which proves several things at once: listing U+519C in the base
// list does not excuse it, its second use under "sea" adds nothing, and the line break before it,
// a JSON escape in the value, is not reported as a missing character.
TEST_F(FontSubsetBakeTest, ACharacterNoFontHasFailsNamingFileKeyAndCodeAndWritesNothing) {
    WriteBase("U+0020..U+007E  ASCII\nU+519C  listed too: a string needs it all the same\n");
    WriteStrings("English.json", R"({"strings": [{"key": "farm", "value": "Farm"}]})");
    // 农 is in none of DejaVu, Loma and Comic Neue; the second use of it is not reported again.
    WriteStrings("Chinese.json", R"({"strings": [{"key": "farm", "value": "A\n农"}, {"key": "sea", "value": "农"}]})");
    FontSubsetBake bake(Settings());
    const auto problems = bake.Run();
    EXPECT_THAT(problems, ElementsAre((m_dir.Path() / "strings/Chinese.json").string() +
                                      ": key \"farm\": U+519C (农) is in none of the fonts"));
    // Not even the output directory may appear, so a failed bake cannot be mistaken for a finished
    // one.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "fonts"));
    EXPECT_THAT(bake.Results(), IsEmpty());
}

// Wanted characters are the union of all string files and the base list, and each font keeps its
// share of them. A character needs only one font that has it, so Thai text passes on the strength
// of Loma.
TEST_F(FontSubsetBakeTest, EachFontKeepsTheCharactersItHasOfTheStringsAndTheBaseList) {
    // The base list may name characters no font has (U+0E7F is unassigned): only strings must show.
    WriteBase("# comment\n\nU+0041  A\nU+0E01..U+0E02 Thai ko kai, kho khai\nU+0E7F\n");
    WriteStrings("Russian.json", R"({"strings": [{"key": "sea", "value": "Море"}]})");
    WriteStrings("Thai.json", R"({"strings": [{"key": "sea", "value": "ทะเล"}]})");
    WriteStrings("notes.txt", "not a string file: ignored");
    FontSubsetBake bake(Settings());
    ASSERT_THAT(bake.Run(), IsEmpty());
    // Two subsets and one whole font; fatal, because the results are indexed below.
    ASSERT_EQ(bake.Results().size(), 3u);

    struct Expectation {
        const char* file;
        std::u32string kept;
        std::u32string dropped;
    };
    // A comes from the base list and reaches both fonts, the Cyrillic letters come from
    // Russian.json, and ก and ข are the ends of the range U+0E01..U+0E02. B, Ж and ค (U+0E04) are
    // asked for nowhere, so they must be gone.
    const Expectation fonts[] = {{"DejaVuSans.ttf", U"AМоре", U"BЖ"}, {"Loma.ttf", U"Aทะเลกข", U"Bค"}};
    for (const Expectation& font : fonts) {
        const FontSubsetter subset(m_dir.Path() / "fonts" / font.file);
        for (char32_t c : font.kept) EXPECT_TRUE(subset.Covers(c)) << font.file << " " << SubsetCharacters::CodeName(c);
        for (char32_t c : font.dropped)
            EXPECT_FALSE(subset.Covers(c)) << font.file << " " << SubsetCharacters::CodeName(c);
    }
    EXPECT_EQ(bake.Results()[0].sourceBytes, fs::file_size(kDejaVu));
    EXPECT_EQ(bake.Results()[0].subsetBytes, fs::file_size(m_dir.Path() / "fonts/DejaVuSans.ttf"));
    EXPECT_EQ(bake.Results()[2].file, m_dir.Path() / "fonts/ComicNeue-Regular.otf");
    EXPECT_EQ(ReadAll(bake.Results()[2].file), ReadAll(kComic));
}

// Unlike a missing character, which Run returns as a problem, a source that cannot be read
// correctly makes it throw. The cases are a line in the wrong form, a range running backwards, one
// ending just past the last code point U+10FFFF, JSON cut off before its closing brace, and the
// bytes C0 AF, which are not valid UTF-8.
TEST_F(FontSubsetBakeTest, BadSourcesAreRefusedWithTheirPlace) {
    struct Case {
        const char* base;
        const char* strings;
        const char* expected;  // the end of the message
    };
    const Case cases[] = {
        {"U+0041\nA..Z\n", R"({"strings": []})", "base.txt: line 2: not `U+XXXX` or `U+XXXX..U+YYYY`"},
        {"U+0042..U+0041\n", R"({"strings": []})", "base.txt: line 1: not a range of characters"},
        {"U+0041..U+110000\n", R"({"strings": []})", "base.txt: line 1: not a range of characters"},
        {"U+0041\n", R"({"strings": [{"key": "sea", "value": "\u00ff"}], )", "English.json: strings: "},
        {"U+0041\n", "{\"strings\": [{\"key\": \"sea\", \"value\": \"\xC0\xAF\"}]}", "English.json: strings: "},
    };
    // Each case writes the same two files and builds a new bake, so no result carries over.
    for (const Case& c : cases) {
        WriteBase(c.base);
        WriteStrings("English.json", c.strings);
        FontSubsetBake bake(Settings());
        try {
            bake.Run();
            // Reached only if Run did not throw. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted " << c.base << " / " << c.strings;
        } catch (const FontSubsetError& e) {
            // Matched as a substring, which leaves open the directory before the file name and the
            // parser's own words after "strings: ".
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.expected)) << c.base << " / " << c.strings;
        }
    }
}

}  // namespace
}  // namespace quodra::fonts
