// The characters the shipped fonts keep: a base set for texts that come from code or from
// screens without a string file (read from a list of ranges), and every character of the
// string files, each remembered with the first place that uses it so that a character no
// font has can be reported where it is. Only the string files' characters must be in a font.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace quodra::fonts {

// Where a string file first uses a character.
struct CharacterUse {
    std::filesystem::path file;
    std::string element;  // `key "farm"`
};

class SubsetCharacters {
public:
    // A list of ranges, one a line: `U+0020..U+007E` or `U+2026`, then anything (what it is
    // for). `#` starts a comment; blank lines are skipped. Throws FontSubsetError naming the
    // line on anything else or on a range that runs backwards or past U+10FFFF.
    void AddBaseList(const std::filesystem::path& file);

    // A string file ({"strings": [{"key": ..., "value": ...}]}): the characters of every
    // value. Throws FontSubsetError on a file that does not read, parse or hold valid UTF-8.
    void AddStringFile(const std::filesystem::path& file);

    // The string files' characters, each with its first use: these must be in some font.
    const std::map<char32_t, CharacterUse>& Used() const { return m_used; }
    // The base list's and the string files' characters together: what the fonts keep.
    std::set<char32_t> Kept() const;

    // Whether the character must show as a glyph: not for controls (line breaks) and the
    // invisible format characters that shaping consumes (joiners, direction marks).
    static bool NeedsGlyph(char32_t character);

    // `U+0627`, the form the messages use.
    static std::string CodeName(char32_t character);

private:
    std::set<char32_t> m_base;  // kept by the fonts that have them; a font may lack any of them
    std::map<char32_t, CharacterUse> m_used;
};

}  // namespace quodra::fonts
