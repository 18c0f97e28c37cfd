// The build's font step: gathers the characters of the base list and the string files,
// fails when a string file uses a character none of the fonts has, and otherwise writes
// each font cut to those characters into the output folder under its own name (through a
// temporary file: a game that has the old one open keeps reading it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quodra::fonts {

struct FontSubsetSettings {
    std::filesystem::path baseList;                // ranges kept in every font (SubsetCharacters::AddBaseList)
    std::filesystem::path strings;                 // folder of string files, every *.json in it
    std::filesystem::path out;                     // where the subsets go; made if missing
    std::vector<std::filesystem::path> fonts;      // the fonts to cut, shipped together, any order
    std::vector<std::filesystem::path> wholeFonts; // shipped as they are (too small to gain), still counted
};

class FontSubsetBake {
public:
    struct Result {
        std::filesystem::path file;  // the subset (or whole copy) written
        std::uintmax_t sourceBytes = 0;
        std::uintmax_t subsetBytes = 0;
    };

    explicit FontSubsetBake(FontSubsetSettings settings);

    // One line a character no font has, `<string file>: key "<key>": U+XXXX (<c>) is in none
    // of the fonts`, and nothing written; empty when every font was written. Throws
    // FontSubsetError on a source that does not read.
    std::vector<std::string> Run();

    // After a successful Run, one entry a font, in the settings' order (cut ones, then whole ones).
    const std::vector<Result>& Results() const { return m_results; }

private:
    FontSubsetSettings m_settings;
    std::vector<Result> m_results;
};

}  // namespace quodra::fonts
