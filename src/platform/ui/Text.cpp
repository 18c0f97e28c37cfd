/*
 * Draws a label as one or two textured quads, re-rendering the textures only when needed. Each
 * Draw condenses the style, rect and canvas scale into an Inputs value, and Refresh runs when it
 * differs from the stored one. Refresh resolves the fonts, searches for a size under best fit and
 * has TextRasterizer make the textures in pixels. Draw then divides the pixel sizes by the canvas
 * scale to place the quads, tinting the fill through GradientFill when a gradient is set.
 */
#include "platform/ui/Text.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

constexpr int MaxPixelSize = 1000;

// Rounds to whole pixels. The clamp keeps the value in range for the int cast, and a non-finite
// product becomes 0.
int Pixels(float canvasUnits, float scale) {
    const float px = canvasUnits * scale;
    return std::isfinite(px) ? static_cast<int>(std::lround(std::clamp(px, 0.0f, 1.0e6f))) : 0;
}

}  // namespace

Text::Text() { SetColor(Color::Black()); }

// The other setters that change a size, a width or the font copy the style and come through here,
// so the limits below hold for them too. The negated comparisons also catch NaN.
void Text::SetStyle(TextStyle style) {
    style.fontSize = std::max(1, style.fontSize);
    style.minSize = std::max(1, style.minSize);
    // Runs after minSize is corrected, so the best-fit range is never empty: min 20 with max 5
    // becomes 20 to 20.
    style.maxSize = std::max(style.minSize, style.maxSize);
    if (!(style.outlineWidth > 0.0f) || !std::isfinite(style.outlineWidth)) style.outlineWidth = 0.0f;
    if (!(style.lineSpacing > 0.0f) || !std::isfinite(style.lineSpacing)) style.lineSpacing = 1.0f;
    if (style.font.empty()) style.font = std::string(FontLibrary::DefaultFont);
    m_style = std::move(style);
}

void Text::SetFont(std::string file) {
    TextStyle s = m_style;
    s.font = std::move(file);
    SetStyle(std::move(s));
}

void Text::SetFontSize(int size) {
    TextStyle s = m_style;
    s.fontSize = size;
    SetStyle(std::move(s));
}

void Text::SetBestFit(bool enabled, int minSize, int maxSize) {
    TextStyle s = m_style;
    s.bestFit = enabled;
    s.minSize = minSize;
    s.maxSize = maxSize;
    SetStyle(std::move(s));
}

void Text::SetAlignment(UiAlignment alignment) { m_style.alignment = alignment; }

void Text::SetOutline(float width, Color color) {
    TextStyle s = m_style;
    s.outlineWidth = width;
    s.outlineColor = color;
    SetStyle(std::move(s));
}

void Text::SetGradient(std::optional<TextGradient> gradient) { m_style.gradient = gradient; }

void Text::Refresh(const Inputs& in) {
    // Stored before anything can fail, so a font that cannot be opened is not tried again until
    // some input changes.
    m_inputs = in;
    m_fill.reset();
    m_outline.reset();
    Font* font = FontLibrary::Get(in.font);
    if (!font) return;
    TextRasterizer::Request request;
    request.font = font;
    // Every font has ASCII: the fallbacks are opened for the first text that may need them.
    const bool ascii = std::all_of(in.text.begin(), in.text.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii)
        for (const std::string& name : FontLibrary::FallbacksFor(in.font))
            if (Font* fallback = FontLibrary::Get(name)) request.fallbacks.push_back(fallback);
    request.text = in.text;
    request.outlinePixels = in.outline;
    // A wrap width of 0 means no wrapping to the rasteriser, so a wrapped label in a zero-width
    // rect asks for 1 pixel instead.
    request.wrapWidth = in.wrap ? std::max(1, in.rectWidth) : 0;
    request.horizontalAlign = in.horizontalAlign;
    request.lineSpacing = in.lineSpacing;
    // Converts a size in canvas units to glyph pixels: 32 at scale 1.5 gives 48.
    auto pixelSize = [&in](int size) {
        return std::clamp(Pixels(static_cast<float>(size), in.scale), 1, MaxPixelSize);
    };

    int size = in.fontSize;
    if (in.bestFit) {
        // Binary search for the largest size that fits; the block grows with the size.
        int lo = in.minSize;
        int hi = in.maxSize;
        size = in.minSize;
        // After a fit, size is the largest size known to fit and lo is one above it. With 10 to 40
        // and 27 the largest that fits, it tries 25 (fits), 33, 29 (too big), 27 (fits), 28 (too
        // big) and ends with 27.
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            request.pixelSize = pixelSize(mid);
            const TextRasterizer::Size block = TextRasterizer::Measure(request);
            // Measure leaves the outline out, so it is added here on both sides.
            if (block.width + 2 * in.outline <= in.rectWidth && block.height + 2 * in.outline <= in.rectHeight) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    m_usedSize = size;
    request.pixelSize = pixelSize(size);
    const TextRasterizer::Result result = TextRasterizer::Rasterise(request);
    ++m_rasterisations;
    m_fill = result.fill;
    m_outline = result.outline;
    m_blockWidth = static_cast<float>(result.block.width);
    m_blockHeight = static_cast<float>(result.block.height);
    m_padding = result.padding;
}

void Text::Draw(DrawList& list, const DrawArgs& args) {
    // Returns without touching the cached textures, so a label that is emptied and then given its
    // old text back needs no new rendering.
    if (m_text.empty()) return;
    const float scale = args.canvasScale > 0.0f ? args.canvasScale : 1.0f;
    const Vector2 align = AlignmentFractions(m_style.alignment);
    Inputs in;
    in.text = m_text;
    in.font = m_style.font;
    in.fontSize = m_style.fontSize;
    in.bestFit = m_style.bestFit;
    // Values that cannot affect the textures are set to 0 here and below, so that changing them
    // does not count as a new input. Resizing the rect of a label with neither wrap nor best fit,
    // for example, only moves its quad.
    in.minSize = m_style.bestFit ? m_style.minSize : 0;
    in.maxSize = m_style.bestFit ? m_style.maxSize : 0;
    in.wrap = m_style.wrap;
    in.rectWidth = (m_style.wrap || m_style.bestFit) ? Pixels(args.rect.width, scale) : 0;
    in.rectHeight = m_style.bestFit ? Pixels(args.rect.height, scale) : 0;
    // A thin outline on a small canvas scale would round to 0 pixels and vanish, so any positive
    // width gets at least one.
    in.outline = m_style.outlineWidth > 0.0f ? std::max(1, Pixels(m_style.outlineWidth, scale)) : 0;
    in.lineSpacing = m_style.lineSpacing;
    in.horizontalAlign = align.x;
    in.scale = scale;
    if (!m_inputs || !(*m_inputs == in)) Refresh(in);
    if (!m_fill) return;

    // The block sits in the rect by the alignment; the textures add the outline around it.
    const UiRect& r = args.rect;
    const float blockWidth = m_blockWidth / scale;
    const float blockHeight = m_blockHeight / scale;
    const float pad = static_cast<float>(m_padding) / scale;
    const float left = r.x + (r.width - blockWidth) * align.x;
    // The y axis points up and align.y counts from the top edge. In a rect from 0 to 100, a block
    // 40 high with align.y 0.5 has its top at 70 and its bottom at 30.
    const float top = r.y + r.height - (r.height - blockHeight) * align.y;
    const float width = static_cast<float>(m_fill->Width()) / scale;
    const float height = static_cast<float>(m_fill->Height()) / scale;
    const UiRect area{left - pad, top + pad - height, width, height};
    const std::array<Vector2, 4> uvs{Vector2{0.0f, 0.0f}, Vector2{1.0f, 0.0f}, Vector2{1.0f, 1.0f},
                                     Vector2{0.0f, 1.0f}};

    const Color color = GetColor();
    // The outline goes into the list before the fill, so the fill covers its inner part.
    if (m_outline) {
        Color o = m_style.outlineColor;
        o.a *= color.a;
        AddQuad(list, args, m_outline.get(), area, uvs, {o, o, o, o});
    }
    const Texture* fill = m_style.gradient ? GradientFill().get() : m_fill.get();
    AddQuad(list, args, fill, area, uvs, {color, color, color, color});
}

// Needs a gradient and a fill texture; Draw checks both before calling.
const std::shared_ptr<Texture>& Text::GradientFill() {
    const TextGradient& g = *m_style.gradient;
    // Comparing pointers is enough because m_gradientSource keeps the old fill alive, so a new
    // fill cannot reuse its address.
    if (m_gradientFill && m_gradientSource == m_fill && m_gradientUsed == g) return m_gradientFill;
    const int width = m_fill->Width();
    const int height = m_fill->Height();
    std::vector<std::uint8_t> rgba = m_fill->Rgba();
    for (int y = 0; y < height; ++y) {
        // Rows run top first; the corners blend bilinearly across the texture.
        const float v = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        const Color left = Color::Lerp(g.topLeft, g.bottomLeft, v);
        const Color right = Color::Lerp(g.topRight, g.bottomRight, v);
        for (int x = 0; x < width; ++x) {
            const float u = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
            const Color tint = Color::Lerp(left, right, u);
            std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            px[0] = Color::ToByte(px[0] / 255.0f * tint.r);
            px[1] = Color::ToByte(px[1] / 255.0f * tint.g);
            px[2] = Color::ToByte(px[2] / 255.0f * tint.b);
            px[3] = Color::ToByte(px[3] / 255.0f * tint.a);
        }
    }
    m_gradientFill = Texture::FromRgba(width, height, std::move(rgba), m_fill->Name());
    m_gradientSource = m_fill;
    m_gradientUsed = g;
    return m_gradientFill;
}

}  // namespace quodra
