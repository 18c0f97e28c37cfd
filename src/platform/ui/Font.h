// One font file opened with SDL_ttf. It is shared by every label that uses the file, so
// each use sets the pixel size and the outline it needs before measuring or rendering.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class Font {
public:
    // Null with the reason in `error` when the file cannot be opened as a font.
    static std::unique_ptr<Font> Open(const std::filesystem::path& file, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& File() const { return m_file; }

    // Pixels (1 and up). Outline 0 renders the glyphs themselves, more renders them
    // grown by that many pixels on every side.
    void Use(int pixelSize, int outlinePixels);

    // How the next measures and renders shape their text (HarfBuzz): the ISO 15924 script
    // ("Arab", "Hebr", "Thai"; empty for the default, which suits Latin, Cyrillic, Greek and
    // the Han scripts) and the direction. Right to left renders the glyphs in visual order.
    void UseScript(std::string_view script, bool rightToLeft);

    bool HasGlyph(char32_t codepoint) const;
    // Of the size in use, pixels.
    int Ascent() const;
    int Height() const;
    int LineSkip() const;
    // Width in pixels of UTF-8 text at the size in use (outline not counted).
    int Measure(std::string_view utf8) const;

    // Coverage (0-255 per pixel, top row first) of UTF-8 text rendered at the size and
    // outline in use. Empty when there is nothing to draw.
    struct Bitmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    Bitmap Render(std::string_view utf8) const;

private:
    struct Native;
    Font(std::filesystem::path file, std::unique_ptr<Native> native);

    std::filesystem::path m_file;
    std::unique_ptr<Native> m_native;
    int m_pixelSize = 0;
    int m_outline = 0;
    std::string m_script;
    bool m_rightToLeft = false;
};

}  // namespace quodra
