// The string files the game ships: one for every language the device can name, each
// loading as it is, with English's keys and English's placeholders.
#include "localization/Localizer.h"

#include "platform/app/DeviceLocale.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/WholeFile.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"
#include "support/TestPaths.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty map rather than a failure, so callers that need the texts must
// check for that themselves. Malformed JSON, or an entry without "key" or "value", throws instead
// and fails the running test.
std::map<std::string, std::string> StringsOf(const std::string& locale) {
    const fs::path file = testing::TestRuntime::BuiltResources() / "Localizations" / (locale + ".json");
    const auto text = WholeFile::ReadText(file);
    std::map<std::string, std::string> strings;
    if (!text) return strings;
    const nlohmann::json json = nlohmann::json::parse(*text);
    // emplace keeps the first value when a key occurs twice in the file; a later one is ignored.
    for (const auto& entry : json.at("strings"))
        strings.emplace(entry.at("key").get<std::string>(), entry.at("value").get<std::string>());
    return strings;
}

// A multiset compares placeholders by how often each occurs but not by where. "{1} of {0}" matches
// "{0} of {1}", since a translation may reorder them, while "{0} {0}" does not match "{0}".
std::multiset<std::string> PlaceholdersOf(const std::string& text) {
    // Exactly one digit between the braces counts: "{0}" is found, "{10}" and "{name}" are not.
    // The regex is static so that it is compiled once rather than for each text.
    static const std::regex placeholder(R"(\{[0-9]\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

std::set<std::string> KeysOf(const std::map<std::string, std::string>& strings) {
    std::set<std::string> keys;
    for (const auto& [key, value] : strings) keys.insert(key);
    return keys;
}

// Gathers the wanted keys from the two lists below and from the world files, then looks each one
// up in English alone. The other languages are held to English's key set by the parameterised
// test, so a key proved here is covered in all of them.
TEST(ShippedStringFilesTest, EnglishHasEveryTextTheGameAsksFor) {
    std::set<std::string> wanted = {"age_gate.input.placeholder", "contact.subject",
                                    "contact.body.format",        "data.preload.finished",
                                    "data.preload.default.error", "data.preload.offline.error"};
    for (const char* key : {"settings.music", "settings.sounds", "settings.haptics", "settings.terms",
                            "settings.privacy", "settings.contact", "settings.link.failed", "settings.link.copy",
                            "settings.link.copied", "settings.link.close"})
        wanted.insert(key);
    // A world's id doubles as the key of its text, so adding a world folder means adding an
    // English string with the same key. Entries without a readable world.json are passed over.
    for (const auto& world : fs::directory_iterator(fs::path(QUODRA_CONTENT_SOURCE_DIR) / "worlds")) {
        const auto text = WholeFile::ReadText(world.path() / "world.json");
        if (text) wanted.insert(nlohmann::json::parse(*text).at("id").get<std::string>());
    }
    const std::set<std::string> english = KeysOf(StringsOf("English"));
    for (const std::string& key : wanted) EXPECT_TRUE(english.contains(key)) << key;
    // The format must hold {0} exactly once and no other placeholder. If the key is missing, at()
    // throws and the test ends here.
    EXPECT_EQ(PlaceholdersOf(StringsOf("English").at("contact.body.format")), std::multiset<std::string>{"{0}"});
}

// Runs each TEST_P below once per language; the list of languages is given by the instantiation at
// the end.
class ShippedStringFileTest : public ::testing::TestWithParam<SystemLanguage> {};

TEST_P(ShippedStringFileTest, LoadsWithEnglishsKeysAndPlaceholders) {
    const std::string locale(ToString(GetParam()));
    testing::TestRuntime runtime;  // the baked resources
    PlayerPrefs::Install(PreferenceStore::InMemory());
    // The override has to be in place before the Localizer is next used. Shutting the Localizer
    // down then drops any state an earlier test left, so that CurrentLocale below answers for this
    // language.
    DeviceLocale::SetLanguageOverride(GetParam());
    Localizer::Shutdown();
    // Captures from here on, so that only messages from loading this locale count against it.
    LogCapture log;
    EXPECT_EQ(Localizer::CurrentLocale(), locale);
    // The streamed message is evaluated only when the check fails, so front() is not reached with
    // an empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
    // The Localizer and the language override are shared by the whole process, so both are put
    // back before other tests run.
    Localizer::Shutdown();
    DeviceLocale::SetLanguageOverride(std::nullopt);

    const auto english = StringsOf("English");
    const auto strings = StringsOf(locale);
    // Without this, two unreadable files would compare as equal empty sets and the loop would
    // check nothing.
    ASSERT_FALSE(english.empty());
    // Equality works both ways: a key missing from the translation fails, and so does one that
    // English lacks.
    EXPECT_EQ(KeysOf(strings), KeysOf(english));
    for (const auto& [key, text] : english) {
        // A missing key has already failed the comparison above; going on would make at() throw
        // and hide the remaining keys.
        if (!strings.contains(key)) continue;
        EXPECT_EQ(PlaceholdersOf(strings.at(key)), PlaceholdersOf(text)) << key;
        EXPECT_FALSE(strings.at(key).empty()) << key;
    }
}

// Decodes the UTF-8 character that starts at i and moves i past it. The caller must pass
// well-formed text with i on a lead byte, as neither is checked here.
char32_t NextCodePoint(const std::string& utf8, std::size_t& i) {
    // char may be signed; without the cast, bytes from 0x80 up would turn negative and spoil the
    // comparisons and shifts.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    const unsigned char lead = byte(i);
    // The lead byte tells how many bytes follow: none below 0x80, one below 0xE0, two below 0xF0,
    // otherwise three.
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For "é", bytes C3 A9, the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += 1 + extra;
    return cp;
}

constexpr const char* kLabelFonts[] = {"ComicNeue-Bold.otf", "ComicNeue-Regular.otf", "DejaVuSans.ttf"};

// A label font and its fallbacks, opened from the build's assets/fonts: the fonts as the
// build cut them down, not the system's whole ones.
std::vector<Font*> FontsOf(const char* fontName) {
    EXPECT_EQ(FontLibrary::Resolve(fontName), fs::path(QUODRA_TEST_ASSETS_DIR) / "fonts" / fontName);
    // A font that fails to open stays in the list as null, so callers must assert on every entry
    // before they pass the list to MissingFrom, which dereferences them.
    std::vector<Font*> fonts = {FontLibrary::Get(fontName)};
    for (const std::string& fallback : FontLibrary::FallbacksFor(fontName)) {
        EXPECT_EQ(FontLibrary::Resolve(fallback), fs::path(QUODRA_TEST_ASSETS_DIR) / "fonts" / fallback);
        fonts.push_back(FontLibrary::Get(fallback));
    }
    return fonts;
}

// The characters of `text` (above the space) that none of `fonts` has.
std::vector<char32_t> MissingFrom(const std::vector<Font*>& fonts, const std::string& text) {
    // A character is listed once for each time it occurs, in text order.
    std::vector<char32_t> missing;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        // Skips the space and the control characters below it, such as line breaks, which need no
        // glyph.
        if (cp <= 0x20) continue;
        if (std::none_of(fonts.begin(), fonts.end(), [cp](Font* f) { return f->HasGlyph(cp); })) missing.push_back(cp);
    }
    return missing;
}

// Every letter shows in the labels' fonts: in the font itself or one of its fallbacks.
TEST_P(ShippedStringFileTest, EveryLetterHasAGlyph) {
    testing::TestRuntime runtime;  // the baked fonts
    for (const char* fontName : kLabelFonts) {
        const std::vector<Font*> fonts = FontsOf(fontName);
        for (Font* font : fonts) ASSERT_NE(font, nullptr) << fontName;
        for (const auto& [key, text] : StringsOf(std::string(ToString(GetParam())))) {
            // ADD_FAILURE does not stop the test, so one run lists all the missing characters of
            // this language.
            for (char32_t cp : MissingFrom(fonts, text))
                ADD_FAILURE() << fontName << " lacks U+" << std::hex << std::uint32_t(cp) << " of " << key;
        }
    }
}

// Where the build took each shipped font from: Debian's whole font.
fs::path WholeFontOf(const std::string& file) {
    // The file's prefix picks the folder: "ComicNeue-Bold.otf" becomes
    // /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf. A new fallback font from another
    // family needs a row here.
    const std::pair<const char*, const char*> folders[] = {
        {"ComicNeue", "opentype/comic-neue"}, {"DejaVuSans", "truetype/dejavu"}, {"DroidSans", "truetype/droid"},
        {"Nanum", "truetype/nanum"},          {"Loma", "truetype/tlwg"}};
    for (const auto& [prefix, folder] : folders)
        if (file.starts_with(prefix)) return fs::path("/usr/share/fonts") / folder / file;
    ADD_FAILURE() << "no Debian font for " << file;
    return {};
}

// The cut fonts draw every text exactly as the whole fonts do: same glyphs, same shaping
// (joining, marks, right to left), pixel for pixel, in each label font with its fallbacks.
TEST_P(ShippedStringFileTest, EveryTextDrawsAsWithTheWholeFonts) {
    testing::TestRuntime runtime;
    for (const char* fontName : {"ComicNeue-Bold.otf", "DejaVuSans.ttf"}) {
        // The two requests differ in nothing but their fonts, so any difference in the pixels
        // comes from the cutting.
        TextRasterizer::Request cut{.font = FontLibrary::Get(fontName), .pixelSize = 40, .outlinePixels = 3};
        TextRasterizer::Request whole{.font = FontLibrary::Get(WholeFontOf(fontName).string()), .pixelSize = 40,
                                      .outlinePixels = 3};
        // Both lists follow the same order, so that a character missing from the main font is
        // looked for in matching fallbacks on both sides.
        for (const std::string& fallback : FontLibrary::FallbacksFor(fontName)) {
            cut.fallbacks.push_back(FontLibrary::Get(fallback));
            whole.fallbacks.push_back(FontLibrary::Get(WholeFontOf(fallback).string()));
        }
        ASSERT_NE(cut.font, nullptr);
        ASSERT_NE(whole.font, nullptr);
        for (Font* font : cut.fallbacks) ASSERT_NE(font, nullptr);
        for (Font* font : whole.fallbacks) ASSERT_NE(font, nullptr);
        for (const auto& [key, text] : StringsOf(std::string(ToString(GetParam())))) {
            cut.text = whole.text = text;
            const TextRasterizer::Result got = TextRasterizer::Rasterise(cut);
            const TextRasterizer::Result expected = TextRasterizer::Rasterise(whole);
            ASSERT_NE(got.fill, nullptr) << fontName << " " << key;
            ASSERT_NE(expected.fill, nullptr) << fontName << " " << key;
            EXPECT_EQ(got.block.width, expected.block.width) << fontName << " " << key;
            EXPECT_EQ(got.block.height, expected.block.height) << fontName << " " << key;
            // Compared inside EXPECT_TRUE, so that a failure prints the font and key instead of
            // pixel data.
            EXPECT_TRUE(got.fill->Rgba() == expected.fill->Rgba()) << fontName << " " << key << " draws otherwise";
            EXPECT_TRUE(got.outline->Rgba() == expected.outline->Rgba()) << fontName << " " << key << " outline";
        }
    }
}

// Texts no string file holds still show in the cut fonts: the title, numbers in Latin,
// Arabic and Thai digits, punctuation, and letters of the shipped alphabets that no
// string file uses yet.
TEST(ShippedFontsTest, TextsFromCodeHaveGlyphs) {
    testing::TestRuntime runtime;
    // A character passes when the font or any one of its fallbacks has it, so a Latin label font
    // need not hold the Arabic or Thai itself.
    const std::string texts[] = {
        "Quodra 0123456789 +-×÷=%:/()[]",  "٠١٢٣٤٥٦٧٨٩ ٫٬ ، ؟", "๐๑๒๓๔๕๖๗๘๙",
        "… “ ” ‘ ’ « » ‹ › – — · • ¡ ¿", "ÀÉÎÕÜßçñøåæœ ĄČĘŁŃŚŠŽŻőű İığş", "ЖЩЮЯжщюяЁёЇїЄєЎў ΑΩαωάή אבגשת",
        "ابتثجحخدذرزسشصضطظعغفقكلمنهوي", "กขคงจฉชซญฎดตถทธนบปผพฟภมยรลวศษสหฬอฮ", "ẠạẢảẤấỲỳ",
    };
    for (const char* fontName : kLabelFonts) {
        const std::vector<Font*> fonts = FontsOf(fontName);
        for (Font* font : fonts) ASSERT_NE(font, nullptr) << fontName;
        for (const std::string& text : texts)
            for (char32_t cp : MissingFrom(fonts, text))
                ADD_FAILURE() << fontName << " lacks U+" << std::hex << std::uint32_t(cp) << " of " << text;
    }
}

// Leaves out Unknown, since each value listed here must have a string file named after it.
std::vector<SystemLanguage> RealLanguages() {
    std::vector<SystemLanguage> languages;
    for (SystemLanguage language : AllSystemLanguages())
        if (language != SystemLanguage::Unknown) languages.push_back(language);
    return languages;
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique,
// so ToString has to keep to that for every language listed.
INSTANTIATE_TEST_SUITE_P(Every, ShippedStringFileTest, ::testing::ValuesIn(RealLanguages()),
                         [](const auto& info) { return std::string(ToString(info.param)); });

}  // namespace
}  // namespace quodra
