#include "platform/ui/TextRasterizer.h"

#include "platform/render/Texture.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quodra {
namespace {

constexpr char32_t Replacement = 0xFFFD;

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A stretch of a line drawn with one font.
struct Run {
    Font* font;
    std::string utf8;
};

class Layout {
public:
    explicit Layout(const TextRasterizer::Request& r) : m_request(r) {}

    std::vector<Run> Runs(const std::u32string& line) const {
        std::vector<Run> runs;
        for (char32_t cp : line) {
            Font* font = m_request.font;
            // Spaces and controls stay with the main font so that runs do not split on them.
            if (cp > 0x20 && !font->HasGlyph(cp))
                for (Font* fallback : m_request.fallbacks)
                    if (fallback->HasGlyph(cp)) {
                        font = fallback;
                        break;
                    }
            if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
            Encode(cp, runs.back().utf8);
        }
        return runs;
    }

    int Width(const std::u32string& line) const {
        int width = 0;
        for (const Run& run : Runs(line)) width += run.font->Measure(run.utf8);
        return width;
    }

    std::vector<std::u32string> Lines(const std::u32string& text) const {
        std::vector<std::u32string> lines;
        std::u32string paragraph;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != U'\n') {
                if (text[i] != U'\r') paragraph.push_back(text[i]);
                continue;
            }
            Wrap(paragraph, lines);
            paragraph.clear();
        }
        return lines;
    }

    int LineAdvance() const {
        return std::max(1, static_cast<int>(std::lround(m_request.font->LineSkip() * m_request.lineSpacing)));
    }

    TextRasterizer::Size BlockSize(const std::vector<std::u32string>& lines) const {
        TextRasterizer::Size size;
        for (const std::u32string& line : lines) size.width = std::max(size.width, Width(line));
        if (!lines.empty()) size.height = static_cast<int>(lines.size() - 1) * LineAdvance() + m_request.font->Height();
        return size;
    }

private:
    void Wrap(const std::u32string& paragraph, std::vector<std::u32string>& lines) const {
        const int limit = m_request.wrapWidth;
        if (limit <= 0 || Width(paragraph) <= limit) {
            lines.push_back(paragraph);
            return;
        }
        std::u32string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t end = paragraph.find(U' ', i);
            if (end == std::u32string::npos) end = paragraph.size();
            const std::u32string word = paragraph.substr(i, end - i);
            const std::u32string joined = line.empty() ? word : line + U' ' + word;
            if (Width(joined) <= limit) {
                line = joined;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                if (Width(word) <= limit) {
                    line = word;
                    i = end + 1;
                    continue;
                }
                // A word wider than the whole line is cut where it overflows.
                for (char32_t cp : word) {
                    std::u32string longer = line + cp;
                    if (!line.empty() && Width(longer) > limit) {
                        lines.push_back(line);
                        longer = std::u32string(1, cp);
                    }
                    line = longer;
                }
            }
            i = end + 1;
        }
        lines.push_back(line);
    }

    const TextRasterizer::Request& m_request;
};

void Use(const TextRasterizer::Request& r, int outline) {
    r.font->Use(r.pixelSize, outline);
    for (Font* fallback : r.fallbacks) fallback->Use(r.pixelSize, outline);
}

// Lays coverage over coverage ("over" compositing), cut to the target.
void Blit(std::vector<std::uint8_t>& target, int targetWidth, int targetHeight, const Font::Bitmap& bitmap, int left,
          int top) {
    for (int y = 0; y < bitmap.height; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= targetHeight) continue;
        for (int x = 0; x < bitmap.width; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= targetWidth) continue;
            const int s = bitmap.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                                          static_cast<std::size_t>(x)];
            std::uint8_t& d = target[static_cast<std::size_t>(ty) * static_cast<std::size_t>(targetWidth) +
                                     static_cast<std::size_t>(tx)];
            d = static_cast<std::uint8_t>(s + d - (s * d + 127) / 255);
        }
    }
}

std::shared_ptr<Texture> ToTexture(const std::vector<std::uint8_t>& coverage, int width, int height, std::string name) {
    std::vector<std::uint8_t> rgba(coverage.size() * 4, 255);
    for (std::size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    return Texture::FromRgba(width, height, std::move(rgba), std::move(name));
}

}  // namespace

TextRasterizer::Size TextRasterizer::Measure(const Request& request) {
    if (!request.font) return {};
    Use(request, 0);
    const Layout layout(request);
    return layout.BlockSize(layout.Lines(Decode(request.text)));
}

TextRasterizer::Result TextRasterizer::Rasterise(const Request& request) {
    Result result;
    if (!request.font || request.text.empty()) return result;
    Use(request, 0);
    const Layout layout(request);
    const std::vector<std::u32string> lines = layout.Lines(Decode(request.text));
    result.block = layout.BlockSize(lines);
    if (result.block.width <= 0 || result.block.height <= 0) return result;

    const int pad = std::max(0, request.outlinePixels);
    result.padding = pad;
    const int width = std::min(MaxTextureSide, result.block.width + 2 * pad);
    const int height = std::min(MaxTextureSide, result.block.height + 2 * pad);
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::uint8_t> outline(pad > 0 ? fill.size() : 0, 0);

    const int ascent = request.font->Ascent();
    const int advance = layout.LineAdvance();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<Run> runs = layout.Runs(lines[i]);
        int x = pad + static_cast<int>(std::lround((result.block.width - layout.Width(lines[i])) *
                                                   std::clamp(request.horizontalAlign, 0.0f, 1.0f)));
        const int top = pad + static_cast<int>(i) * advance;
        for (const Run& run : runs) {
            const int y = top + ascent - run.font->Ascent();  // the same baseline for every font
            const Font::Bitmap glyphs = run.font->Render(run.utf8);
            Blit(fill, width, height, glyphs, x, y);
            if (pad > 0) {
                run.font->Use(request.pixelSize, pad);
                const Font::Bitmap grown = run.font->Render(run.utf8);
                run.font->Use(request.pixelSize, 0);
                // Centred on the glyphs, however SDL_ttf pads the grown surface.
                Blit(outline, width, height, grown, x - (grown.width - glyphs.width) / 2,
                     y - (grown.height - glyphs.height) / 2);
            }
            x += run.font->Measure(run.utf8);
        }
    }

    std::string name = "text \"" + std::string(request.text.substr(0, 24)) + "\"";
    result.fill = ToTexture(fill, width, height, name);
    if (pad > 0) result.outline = ToTexture(outline, width, height, name + " outline");
    return result;
}

}  // namespace quodra
