// The fonts the UI has opened, one per file, kept open for the program's life. Files are
// looked up in the font folder (the game ships theirs in assets/fonts) unless given as a
// full path. A file that cannot be opened logs one error naming it, once, and stays
// unavailable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

    // The fonts that supply the glyphs a font lacks, in the order to try them: DejaVu Sans
    // (Latin, Greek, Cyrillic, Arabic, Hebrew; not for the DejaVu fonts themselves), then
    // Droid Sans Fallback (Chinese and Japanese), Nanum Square Round (Korean) and Loma
    // (Thai), each bold for a bold font where it has a bold face.
    static std::vector<std::string> FallbacksFor(std::string_view file);

    static constexpr std::string_view DefaultFont = "DejaVuSans.ttf";
};

}  // namespace quodra
