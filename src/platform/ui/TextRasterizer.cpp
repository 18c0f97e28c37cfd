/*
 * Turns UTF-8 text into a white fill texture and an optional outline texture whose alpha is the
 * glyph coverage. Text is decoded to code points, cut into lines, and each line is split into runs
 * of one font, script and direction, put in drawing order. Measure stops at the block size, while
 * Rasterise goes on to render each run and blend it into coverage buffers. Fonts carry their size,
 * outline and script as state, so Use must set them before Layout measures anything, and code that
 * changes them for one run puts them back.
 */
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

// Malformed input never stops decoding: the bad byte becomes U+FFFD and reading resumes at the
// next byte. The bytes E2 82 41 give two replacements and then 'A'.
std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an impossible lead.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead; each continuation byte then adds six. C3 A9 gives 3,
        // then 3 * 64 + 0x29 = 0xE9.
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
        // The smallest code point that needs each length, indexed by length. Anything lower is an
        // overlong form, such as C0 80 for 0, and is rejected along with surrogates and values
        // above 0x10FFFF.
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

// The reverse of Decode, needed because fonts measure and render UTF-8. Expects code points as
// Decode yields them, at most 0x10FFFF.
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

// A stretch of a line drawn with one font, in one script and direction.
struct Run {
    Font* font;
    std::string utf8;
    std::string_view script;  // ISO 15924, empty for the default
    bool rightToLeft = false;
};

struct Script {
    std::string_view name;
    bool rightToLeft = false;
    bool strong = true;  // gives its direction; neutrals (spaces, punctuation) take their neighbours'
};

// Classifies by Unicode block. ASCII letters and digits fall through to the last line as strong
// left to right, so a number inside Arabic text keeps its digit order.
Script ScriptOf(char32_t cp) {
    if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
        (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
        return {"Arab", true};
    if ((cp >= 0x0590 && cp <= 0x05FF) || (cp >= 0xFB1D && cp <= 0xFB4F)) return {"Hebr", true};
    if (cp >= 0x0E00 && cp <= 0x0E7F) return {"Thai", false};
    // Setting bit 0x20 folds upper case onto lower case, so one range test covers both.
    const bool asciiNeutral = cp < 0x80 && !((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z') && !(cp >= '0' && cp <= '9');
    if (asciiNeutral || (cp >= 0xA0 && cp <= 0xBF) || (cp >= 0x2000 && cp <= 0x206F)) return {"", false, false};
    return {"", false};
}

// Measures and renders a run shaped for its script, leaving the font shaping by default.
int MeasureRun(const Run& run) {
    run.font->UseScript(run.script, run.rightToLeft);
    const int width = run.font->Measure(run.utf8);
    run.font->UseScript("", false);
    return width;
}

Font::Bitmap RenderRun(const Run& run) {
    run.font->UseScript(run.script, run.rightToLeft);
    Font::Bitmap bitmap = run.font->Render(run.utf8);
    run.font->UseScript("", false);
    return bitmap;
}

// Reverses each stretch of runs whose direction is `rightToLeft`.
void ReverseStretches(std::vector<Run>& runs, bool rightToLeft) {
    for (std::size_t i = 0; i < runs.size();) {
        std::size_t end = i;
        while (end < runs.size() && runs[end].rightToLeft == rightToLeft) ++end;
        std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
        // A run of the other direction makes an empty stretch, and the extra step past it keeps
        // the loop moving.
        i = end == i ? i + 1 : end;
    }
}

class Layout {
public:
    // Keeps a reference, so the request must outlive the layout.
    explicit Layout(const TextRasterizer::Request& r) : m_request(r) {}

    // In the order they are drawn, left to right. A line whose first strong letter is
    // Arabic or Hebrew reads right to left; a neutral between two letters of one direction
    // takes it, and the line's direction otherwise.
    std::vector<Run> Runs(const std::u32string& line) const {
        std::vector<Script> scripts;
        scripts.reserve(line.size());
        for (char32_t cp : line) scripts.push_back(ScriptOf(cp));
        const auto firstStrong = std::find_if(scripts.begin(), scripts.end(), [](const Script& s) { return s.strong; });
        const bool lineRightToLeft = firstStrong != scripts.end() && firstStrong->rightToLeft;
        // Settles the direction of each stretch of neutrals from the strong characters on both
        // sides, with the line's direction standing in at either end of the line. It must finish
        // before runs are formed, since they split on direction.
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            if (scripts[i].strong) continue;
            std::size_t next = i;
            while (next < scripts.size() && !scripts[next].strong) ++next;
            const bool before = i == 0 ? lineRightToLeft : scripts[i - 1].rightToLeft;
            const bool after = next == scripts.size() ? lineRightToLeft : scripts[next].rightToLeft;
            for (std::size_t k = i; k < next; ++k) scripts[k].rightToLeft = before == after ? before : lineRightToLeft;
            // The character at next is strong or past the end, so the loop's own increment may
            // skip it.
            i = next;
        }

        std::vector<Run> runs;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char32_t cp = line[i];
            const Script& script = scripts[i];
            const bool joins = !runs.empty() && runs.back().rightToLeft == script.rightToLeft;
            Font* font = m_request.font;
            // Spaces and controls stay with the main font so that runs do not split on them,
            // except inside right-to-left text, which is shaped a run at a time.
            if (cp <= 0x20 && joins && script.rightToLeft) font = runs.back().font;
            // The first fallback that has the glyph wins. When none has it, the character stays
            // with the main font.
            if (cp > 0x20 && !font->HasGlyph(cp))
                for (Font* fallback : m_request.fallbacks)
                    if (fallback->HasGlyph(cp)) {
                        font = fallback;
                        break;
                    }
            // A neutral keeps the script of the run it joins.
            const std::string_view name = script.strong || !joins ? script.name : runs.back().script;
            if (!joins || runs.back().font != font || runs.back().script != name)
                runs.push_back({font, {}, name, script.rightToLeft});
            Encode(cp, runs.back().utf8);
        }
        // Runs were collected in reading order. For a right-to-left line all of them are reversed
        // and the left-to-right stretches turned back: A b c D becomes D c b A, then D b c A. A
        // left-to-right line only needs its right-to-left stretches reversed.
        if (lineRightToLeft) {
            std::reverse(runs.begin(), runs.end());
            ReverseStretches(runs, false);
        } else {
            ReverseStretches(runs, true);
        }
        return runs;
    }

    int Width(const std::u32string& line) const {
        int width = 0;
        for (const Run& run : Runs(line)) width += MeasureRun(run);
        return width;
    }

    std::vector<std::u32string> Lines(const std::u32string& text) const {
        std::vector<std::u32string> lines;
        std::u32string paragraph;
        // Goes one step past the end so that the last paragraph is flushed as well. Empty text
        // therefore gives one empty line, and a trailing newline adds one.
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

    // Distance from one line's top to the next, kept at 1 or more: a line skip of 40 with spacing
    // 1.25 gives 50.
    int LineAdvance() const {
        return std::max(1, static_cast<int>(std::lround(m_request.font->LineSkip() * m_request.lineSpacing)));
    }

    TextRasterizer::Size BlockSize(const std::vector<std::u32string>& lines) const {
        TextRasterizer::Size size;
        for (const std::u32string& line : lines) size.width = std::max(size.width, Width(line));
        // The last line counts with its full font height rather than an advance: three lines with
        // advance 50 and height 44 make 144.
        if (!lines.empty()) size.height = static_cast<int>(lines.size() - 1) * LineAdvance() + m_request.font->Height();
        return size;
    }

private:
    // Greedy wrapping at spaces. Each candidate line is measured as a whole rather than summed
    // from its words, because joining a word can change how the line splits into runs. The space
    // at a break is dropped.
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
                    // The check for an empty line lets a single character through even when it is
                    // wider than the limit, so every line makes progress. The tail of a cut word
                    // stays in line, and the next word may join it.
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

// Fallbacks get the same size and outline as the main font, since a line can mix them.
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
            // Adds the coverages and takes off their product, so overlapping glyphs neither darken
            // nor overflow: 128 over 128 gives 192, and 255 over 255 stays 255.
            d = static_cast<std::uint8_t>(s + d - (s * d + 127) / 255);
        }
    }
}

// The colour is plain white and only alpha varies, so the tint applied when drawing sets the
// colour.
std::shared_ptr<Texture> ToTexture(const std::vector<std::uint8_t>& coverage, int width, int height, std::string name) {
    std::vector<std::uint8_t> rgba(coverage.size() * 4, 255);
    for (std::size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    return Texture::FromRgba(width, height, std::move(rgba), std::move(name));
}

}  // namespace

TextRasterizer::Size TextRasterizer::Measure(const Request& request) {
    if (!request.font) return {};
    // Measured without the outline; the caller adds room for it.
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
    // Text with no width, such as only newlines, gets a block size but no textures.
    if (result.block.width <= 0 || result.block.height <= 0) return result;

    const int pad = std::max(0, request.outlinePixels);
    result.padding = pad;
    // A block beyond the limit gets a smaller texture, and Blit cuts whatever falls outside;
    // result.block keeps the full size.
    const int width = std::min(MaxTextureSide, result.block.width + 2 * pad);
    const int height = std::min(MaxTextureSide, result.block.height + 2 * pad);
    std::vector<std::uint8_t> fill(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::uint8_t> outline(pad > 0 ? fill.size() : 0, 0);

    const int ascent = request.font->Ascent();
    const int advance = layout.LineAdvance();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<Run> runs = layout.Runs(lines[i]);
        // Places the line within the block's spare width: a line of 140 in a block of 200 at
        // alignment 0.5 starts 30 pixels in, after the padding.
        int x = pad + static_cast<int>(std::lround((result.block.width - layout.Width(lines[i])) *
                                                   std::clamp(request.horizontalAlign, 0.0f, 1.0f)));
        const int top = pad + static_cast<int>(i) * advance;
        for (const Run& run : runs) {
            // A fallback with ascent 34 beside a main font with 30 starts 4 pixels higher.
            const int y = top + ascent - run.font->Ascent();  // the same baseline for every font
            const Font::Bitmap glyphs = RenderRun(run);
            Blit(fill, width, height, glyphs, x, y);
            if (pad > 0) {
                run.font->Use(request.pixelSize, pad);
                const Font::Bitmap grown = RenderRun(run);
                // Back to no outline before the run is measured below; otherwise the advance, and
                // the widths of later lines, would be taken from the outlined font.
                run.font->Use(request.pixelSize, 0);
                // Centred on the glyphs, however SDL_ttf pads the grown surface.
                Blit(outline, width, height, grown, x - (grown.width - glyphs.width) / 2,
                     y - (grown.height - glyphs.height) / 2);
            }
            x += MeasureRun(run);
        }
    }

    std::string name = "text \"" + std::string(request.text.substr(0, 24)) + "\"";
    result.fill = ToTexture(fill, width, height, name);
    if (pad > 0) result.outline = ToTexture(outline, width, height, name + " outline");
    return result;
}

}  // namespace quodra
