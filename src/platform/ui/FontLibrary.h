// The fonts the UI has opened, one per file, kept open for the program's life. Files are
// looked up in the font folder (the game ships theirs in assets/fonts) unless given as a
// full path. A file that cannot be opened logs one error naming it, once, and stays
// unavailable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quodra {

class Font;

class FontLibrary {
public:
    // Default: the "fonts" folder next to the built-in resources folder.
    static void SetFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();
    static std::filesystem::path Resolve(std::string_view file);

    // The open font, or null when the file cannot be opened.
    static Font* Get(std::string_view file);

    // The font that supplies the glyphs a font lacks: DejaVuSans-Bold.ttf for a bold
    // font, DejaVuSans.ttf for others, nothing for the DejaVu fonts themselves.
    static std::string FallbackFor(std::string_view file);

    static constexpr std::string_view DefaultFont = "DejaVuSans.ttf";
};

}  // namespace quodra
