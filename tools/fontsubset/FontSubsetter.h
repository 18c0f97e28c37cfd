// One font file cut down to the characters the game shows. Subsetting is by character
// with layout closure: the GSUB/GPOS/GDEF tables stay, with every feature and script, and
// so do the glyphs they reach from the kept characters (Arabic joining forms, ligatures,
// Thai and Hebrew marks), so text shapes as it did in the whole font, and so do the
// characters the shapers themselves put in place of a kept one (decompositions, Thai SARA
// AM's two parts). Hinting stays, and so does the outline of the missing-glyph box.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace quodra::fonts {

class FontSubsetter {
public:
    // Throws FontSubsetError when the file does not open as a font.
    explicit FontSubsetter(const std::filesystem::path& source);
    ~FontSubsetter();
    FontSubsetter(const FontSubsetter&) = delete;
    FontSubsetter& operator=(const FontSubsetter&) = delete;

    const std::filesystem::path& Source() const { return m_source; }

    // Whether the font's character map has the character.
    bool Covers(char32_t character) const;

    // The whole font file's bytes.
    std::string Bytes() const;

    // The font file's bytes keeping those of `characters` it has (the others are skipped).
    // Throws FontSubsetError when HarfBuzz cannot subset it.
    std::string Subset(const std::set<char32_t>& characters) const;

private:
    struct Face;

    std::filesystem::path m_source;
    std::unique_ptr<Face> m_face;
};

}  // namespace quodra::fonts
