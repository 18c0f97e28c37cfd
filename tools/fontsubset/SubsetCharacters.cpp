/*
 * Builds two collections of code points: a plain set from the range list, and a map from the
 * string files that ties each character to its first use. String values are decoded from UTF-8 by
 * hand and checked on the way, so only valid code points reach the map. The order in which string
 * files are added decides which use is remembered, while the base list can be added at any time
 * before Kept merges the two. Read, parse and format errors leave as FontSubsetError.
 */
#include "SubsetCharacters.h"

#include "FontSubsetError.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace quodra::fonts {

namespace {

// Decodes the whole of `text`, or returns false on a malformed or overlong sequence.
bool DecodeUtf8(const std::string& text, std::u32string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of bytes that follow; -1 marks a stray
        // continuation byte or a lead no UTF-8 sequence has.
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                                         : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // The last byte must lie inside the text: a three-byte sequence starting at 4 ends at 6,
        // so it needs a size of at least 7.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
        // The mask drops the length bits: 0x1F, 0x0F or 0x07 for one, two or three following
        // bytes. D8 A7 gives 0x18, then 0x18 << 6 | 0x27 = 0x627.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Smallest value each length may hold, indexed by extra. C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += 1 + extra;
    }
    return true;
}

}  // namespace

void SubsetCharacters::AddBaseList(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw FontSubsetError(file, "file", "cannot be read");
    // Whitespace must separate the range from its description. At most six hex digits match, so
    // the value always fits a char32_t.
    static const std::regex range(R"(^U\+([0-9A-Fa-f]{4,6})(?:\.\.U\+([0-9A-Fa-f]{4,6}))?(?:\s.*)?$)");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        // Skipped lines still advance the number, so errors name the line's real place in the
        // file.
        if (start == std::string::npos || line[start] == '#') continue;
        const std::string entry = line.substr(start);
        std::smatch match;
        const std::string element = "line " + std::to_string(number);
        if (!std::regex_match(entry, match, range))
            throw FontSubsetError(file, element, "not `U+XXXX` or `U+XXXX..U+YYYY`");
        const char32_t first = std::stoul(match[1].str(), nullptr, 16);
        const char32_t last = match[2].matched ? std::stoul(match[2].str(), nullptr, 16) : first;
        if (last < first || last > 0x10FFFF) throw FontSubsetError(file, element, "not a range of characters");
        // Both ends are included: U+0020..U+007E adds 95 characters. Overlapping ranges do no harm
        // in a set.
        for (char32_t cp = first; cp <= last; ++cp) m_base.insert(cp);
    }
}

void SubsetCharacters::AddStringFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FontSubsetError(file, "file", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json;
    // One handler covers bad syntax, a missing field and a value of the wrong type. The UTF-8
    // error thrown inside is not a JSON exception and passes through unchanged.
    try {
        json = nlohmann::json::parse(text.str());
        for (const auto& entry : json.at("strings")) {
            const std::string key = entry.at("key").get<std::string>();
            std::u32string characters;
            if (!DecodeUtf8(entry.at("value").get<std::string>(), characters))
                throw FontSubsetError(file, "key \"" + key + "\"", "not valid UTF-8");
            // try_emplace leaves an existing entry alone, which is what keeps the first use.
            for (char32_t cp : characters) m_used.try_emplace(cp, CharacterUse{file, "key \"" + key + "\""});
        }
    } catch (const nlohmann::json::exception& e) {
        throw FontSubsetError(file, "strings", e.what());
    }
}

// This only exempts a character from the coverage check; Kept still includes it. The ranges are
// tight: U+202F, a narrow space just past the embeddings, does need a glyph.
bool SubsetCharacters::NeedsGlyph(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // controls: line breaks, tabs
    if (c == 0x00AD || c == 0x034F || c == 0xFEFF) return false;  // soft hyphen, grapheme joiner, BOM
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069))
        return false;  // zero-width joiners and spaces, direction marks and embeddings
    if (c >= 0xFE00 && c <= 0xFE0F) return false;  // variation selectors
    return true;
}

std::string SubsetCharacters::CodeName(char32_t character) {
    char name[16];
    // Four digits are a minimum: U+0041 is padded, U+1F600 prints five.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

std::set<char32_t> SubsetCharacters::Kept() const {
    std::set<char32_t> kept = m_base;
    for (const auto& [cp, use] : m_used) kept.insert(cp);
    return kept;
}

}  // namespace quodra::fonts
