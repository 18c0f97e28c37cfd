/*
 * Runs the font step as a check followed by a write. Characters are gathered first and each font
 * is opened before the check, so an unreadable font or a missing character ends the run before the
 * output folder is touched. Only then is each font cut or copied, through a temporary file, and
 * its sizes recorded for the caller. The returned list carries missing characters only; other
 * failures leave as exceptions.
 */
#include "FontSubsetBake.h"

#include "FontSubsetError.h"
#include "FontSubsetter.h"
#include "SubsetCharacters.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace quodra::fonts {

namespace fs = std::filesystem;

namespace {

// The thresholds pick one to four bytes. U+0627 takes two: 0x627 >> 6 is 0x18, giving 0xD8, and
// the low six bits are 0x27, giving 0xA7. There is no range check here; the caller passes
// characters that DecodeUtf8 has already limited to valid ones.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Through a temporary file, so an interrupted build never leaves half a font behind.
void Write(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = file.string() + ".part";
    {
        // This scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings out a buffered write error while the old font is still in place.
        if (!out.flush()) throw FontSubsetError(temporary, "file", "cannot be written");
    }
    fs::rename(temporary, file);
}

}  // namespace

FontSubsetBake::FontSubsetBake(FontSubsetSettings settings) : m_settings(std::move(settings)) {}

std::vector<std::string> FontSubsetBake::Run() {
    // A run that fails must not leave the results of an earlier one.
    m_results.clear();
    SubsetCharacters characters;
    characters.AddBaseList(m_settings.baseList);
    std::vector<fs::path> stringFiles;
    for (const auto& entry : fs::directory_iterator(m_settings.strings))
        if (entry.path().extension() == ".json") stringFiles.push_back(entry.path());
    std::sort(stringFiles.begin(), stringFiles.end());  // the first use reported is the same on every machine
    for (const fs::path& file : stringFiles) characters.AddStringFile(file);

    // The fonts to cut come first and the whole ones after; the write loop tells them apart by
    // index alone.
    std::vector<std::unique_ptr<FontSubsetter>> fonts;
    for (const fs::path& font : m_settings.fonts) fonts.push_back(std::make_unique<FontSubsetter>(font));
    for (const fs::path& font : m_settings.wholeFonts) fonts.push_back(std::make_unique<FontSubsetter>(font));

    std::vector<std::string> problems;
    // Base list characters are not in Used, so a font set lacking one still passes.
    for (const auto& [character, use] : characters.Used()) {
        const char32_t cp = character;  // a structured binding cannot be captured (clang 14)
        if (!SubsetCharacters::NeedsGlyph(cp)) continue;
        if (std::any_of(fonts.begin(), fonts.end(), [cp](const auto& font) { return font->Covers(cp); })) continue;
        problems.push_back(use.file.string() + ": " + use.element + ": " + SubsetCharacters::CodeName(cp) + " (" +
                           Utf8(cp) + ") is in none of the fonts");
    }
    if (!problems.empty()) return problems;

    const std::set<char32_t> kept = characters.Kept();
    fs::create_directories(m_settings.out);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const auto& font = fonts[i];
        // With two fonts to cut and one whole, indexes 0 and 1 are subset and index 2 is copied.
        const std::string bytes = i < m_settings.fonts.size() ? font->Subset(kept) : font->Bytes();
        const fs::path file = m_settings.out / font->Source().filename();
        Write(file, bytes);
        m_results.push_back({file, fs::file_size(font->Source()), bytes.size()});
    }
    return problems;
}

}  // namespace quodra::fonts
