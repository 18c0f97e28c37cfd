// A text label over SDL_ttf: UTF-8 text in a font file, aligned in the element's rect,
// wrapped at its width, optionally shrunk to fit it (best fit), with an outline and a
// four-corner colour gradient. The text is rendered into textures only when what they
// show changes (text, font, size, outline, wrap width, line layout or the canvas scale);
// colour, alpha and placement changes only change vertices, and a gradient change only
// remakes a tinted copy of the glyphs (one colour per quad draws much faster).
//
// Sizes are canvas units; the glyphs are rendered at the canvas's pixel scale so they
// stay sharp on every screen. A font that cannot be opened logs one error naming the
// file and the label draws nothing. Glyphs the font lacks come from DejaVu Sans (see
// FontLibrary::FallbacksFor).
#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiAlignment.h"

#include <memory>
#include <optional>
#include <string>

namespace quodra {

class Texture;

// Colours of the text block's corners, multiplying the label's colour.
struct TextGradient {
    Color topLeft = Color::White();
    Color topRight = Color::White();
    Color bottomRight = Color::White();
    Color bottomLeft = Color::White();

    static TextGradient Vertical(Color top, Color bottom) { return {top, top, bottom, bottom}; }
    bool operator==(const TextGradient&) const = default;
};

struct TextStyle {
    std::string font{"DejaVuSans.ttf"};  // a file of FontLibrary's folder, or a full path
    int fontSize = 32;                   // canvas units
    // Best fit: the largest size from maxSize down to minSize at which the text fits the
    // rect (fontSize is then not used); minSize when none fits.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    UiAlignment alignment = UiAlignment::MiddleCenter;
    bool wrap = true;  // break lines at the rect's width
    float lineSpacing = 1.0f;
    float outlineWidth = 0.0f;            // canvas units, 0 for none
    Color outlineColor = Color::Black();  // its alpha is also multiplied by the label's
    std::optional<TextGradient> gradient;
};

class Text : public Graphic {
public:
    Text();

    const std::string& GetText() const { return m_text; }
    void SetText(std::string utf8) { m_text = std::move(utf8); }

    const TextStyle& Style() const { return m_style; }
    // Sizes below 1 become 1; a negative outline becomes none.
    void SetStyle(TextStyle style);
    void SetFont(std::string file);
    void SetFontSize(int size);
    void SetBestFit(bool enabled, int minSize, int maxSize);
    void SetAlignment(UiAlignment alignment);
    void SetOutline(float width, Color color);
    void SetGradient(std::optional<TextGradient> gradient);

    // How many times this label has rendered its textures.
    int RasterisationCount() const { return m_rasterisations; }
    // The size (canvas units) of the last rendering: fontSize, or the best fit's choice.
    int UsedFontSize() const { return m_usedSize; }

protected:
    void Draw(DrawList& list, const DrawArgs& args) override;

private:
    // Everything the textures depend on.
    struct Inputs {
        std::string text;
        std::string font;
        int fontSize = 0;
        bool bestFit = false;
        int minSize = 0;
        int maxSize = 0;
        int rectWidth = 0;   // pixels
        int rectHeight = 0;  // pixels, for best fit only
        int outline = 0;     // pixels
        bool wrap = false;
        float lineSpacing = 1.0f;
        float horizontalAlign = 0.0f;
        float scale = 1.0f;
        bool operator==(const Inputs&) const = default;
    };
    void Refresh(const Inputs& inputs);
    // The fill with the gradient multiplied in, remade when either changes: a quad of one
    // colour draws far faster than one whose corners differ.
    const std::shared_ptr<Texture>& GradientFill();

    std::string m_text;
    TextStyle m_style;
    std::optional<Inputs> m_inputs;
    std::shared_ptr<Texture> m_fill;
    std::shared_ptr<Texture> m_outline;
    std::shared_ptr<Texture> m_gradientFill;
    std::shared_ptr<Texture> m_gradientSource;  // the fill it was made from
    TextGradient m_gradientUsed;
    float m_blockWidth = 0.0f;  // pixels
    float m_blockHeight = 0.0f;
    int m_padding = 0;
    int m_usedSize = 0;
    int m_rasterisations = 0;
};

}  // namespace quodra
