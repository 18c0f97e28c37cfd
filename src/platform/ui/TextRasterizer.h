// Lays UTF-8 text out in lines and renders it into textures with SDL_ttf: white glyphs
// whose alpha is their coverage (so colours come from the vertices and change without
// rendering again), and, with an outline, a second texture of the grown glyphs to draw
// under them. Characters the font lacks come from the first fallback font that has
// them, on the same baseline. Lines break at '\n' and, with a wrap width, between words
// (inside a word only when the word alone is too wide). Arabic, Hebrew and Thai are
// shaped by HarfBuzz through SDL_ttf; a line whose first letter is Arabic or Hebrew reads
// right to left, and a stretch of the other direction inside a line keeps its own order.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace quodra {

class Font;
class Texture;

class TextRasterizer {
public:
    struct Request {
        Font* font = nullptr;      // required
        std::vector<Font*> fallbacks{};  // tried in order; none may be null
        std::string_view text{};   // UTF-8; invalid bytes show as U+FFFD
        int pixelSize = 16;
        int outlinePixels = 0;
        int wrapWidth = 0;          // pixels; 0 or less: no wrapping
        float horizontalAlign = 0;  // of each line in the block: 0 left, 0.5 centre, 1 right
        float lineSpacing = 1.0f;   // times the font's line height
    };

    struct Size {
        int width = 0;
        int height = 0;
    };
    // The text block's size in pixels, without the outline.
    static Size Measure(const Request& request);

    struct Result {
        std::shared_ptr<Texture> fill;     // null when nothing shows (empty or blank text)
        std::shared_ptr<Texture> outline;  // null without an outline
        Size block;                        // pixels, without the outline
        int padding = 0;                   // pixels of outline around the block in the textures
    };
    static Result Rasterise(const Request& request);

    // Texture sides are cut to this many pixels.
    static constexpr int MaxTextureSide = 4096;
};

}  // namespace quodra
