/*
 * Opens a font file through SDL_ttf, measures text with it and renders text to a coverage bitmap.
 * The SDL_ttf handle carries the size, outline, script and direction as state; Use and UseScript
 * change it and remember what was set, so repeated calls with the same values cost nothing. The
 * metrics, Measure and Render work with whatever was set last, so a caller sets its own values
 * right before them.
 */
#include "platform/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace quodra {

struct Font::Native {
    TTF_Font* font = nullptr;
    // The handle is null when Open could not open the file, as Native is created before the
    // attempt.
    ~Native() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {

constexpr int DefaultOpenSize = 32;

bool EnsureTtf(std::string& error) {
    // TTF_Init counts its calls, so it is called only when the count is zero; a single TTF_Quit
    // then shuts the library down.
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() == 0) return true;
    error = std::string("SDL_ttf cannot start (") + TTF_GetError() + ")";
    return false;
}

}  // namespace

std::unique_ptr<Font> Font::Open(const std::filesystem::path& file, std::string& error) {
    if (!EnsureTtf(error)) return nullptr;
    std::error_code ec;
    // The error_code overload reports a file system error as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->font = TTF_OpenFont(file.string().c_str(), DefaultOpenSize);
    if (!native->font) {
        error = std::string("not a font SDL_ttf can read (") + TTF_GetError() + ")";
        return nullptr;
    }
    TTF_SetFontKerning(native->font, 1);
    return std::unique_ptr<Font>(new Font(file, std::move(native)));
}

Font::Font(std::filesystem::path file, std::unique_ptr<Native> native)
    : m_file(std::move(file)), m_native(std::move(native)), m_pixelSize(DefaultOpenSize) {}

Font::~Font() = default;

void Font::Use(int pixelSize, int outlinePixels) {
    pixelSize = std::max(1, pixelSize);
    outlinePixels = std::max(0, outlinePixels);
    // The size is recorded only when SDL_ttf accepted it, so after a failure the next Use tries
    // again.
    if (pixelSize != m_pixelSize && TTF_SetFontSize(m_native->font, pixelSize) == 0) m_pixelSize = pixelSize;
    if (outlinePixels != m_outline) {
        TTF_SetFontOutline(m_native->font, outlinePixels);
        m_outline = outlinePixels;
    }
}

void Font::UseScript(std::string_view script, bool rightToLeft) {
    if (script == m_script && rightToLeft == m_rightToLeft) return;
    // "Zzzz" is HarfBuzz's unknown script: SDL_ttf's own default.
    TTF_SetFontScriptName(m_native->font, script.empty() ? "Zzzz" : std::string(script).c_str());
    TTF_SetFontDirection(m_native->font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    m_script = std::string(script);
    m_rightToLeft = rightToLeft;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return TTF_GlyphIsProvided32(m_native->font, static_cast<Uint32>(codepoint)) != 0;
}

int Font::Ascent() const { return TTF_FontAscent(m_native->font); }
int Font::Height() const { return TTF_FontHeight(m_native->font); }
int Font::LineSkip() const { return TTF_FontLineSkip(m_native->font); }

int Font::Measure(std::string_view utf8) const {
    if (utf8.empty()) return 0;
    // SDL_ttf needs a terminating zero, which a string_view does not promise.
    const std::string text(utf8);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(m_native->font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

Font::Bitmap Font::Render(std::string_view utf8) const {
    Bitmap bitmap;
    if (utf8.empty()) return bitmap;
    const std::string text(utf8);
    // Blended rendering in opaque white leaves the glyph shapes in the alpha channel, the only one
    // read below.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(m_native->font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return bitmap;
    // RGBA32 means the bytes lie as R, G, B, A in memory on any byte order, so alpha is at offset
    // 3 of each pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return bitmap;
    bitmap.width = rgba->w;
    bitmap.height = rgba->h;
    bitmap.coverage.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows are pitch bytes apart, which can be more than width * 4, while coverage is
        // packed. At width 5, pixel (2, 1) is read from byte pitch + 11 and stored at index 7.
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            bitmap.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) +
                            static_cast<std::size_t>(x)] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return bitmap;
}

}  // namespace quodra
