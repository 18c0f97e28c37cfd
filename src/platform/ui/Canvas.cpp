/*
 * Converts between window pixels and canvas units through one scale factor, worked out on each
 * call from the settings and the window size. SetSettings corrects the reference size and blend
 * before storing them, and the divisions and logarithms in ScaleFactorFor rely on that.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/NumberText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {

Canvas::Canvas(CanvasSettings settings) { SetSettings(settings); }

void Canvas::SetSettings(CanvasSettings settings) {
    auto fixSide = [](float& side, const char* name) {
        // Negating the comparison catches NaN as well as small values; infinity needs its own
        // test.
        if (!(side >= 1.0f) || !std::isfinite(side)) {
            Log::Warning(std::string("Canvas reference ") + name + " " + NumberText(side) +
                         " is not a positive size; using 1");
            side = 1.0f;
        }
    };
    fixSide(settings.referenceResolution.x, "width");
    fixSide(settings.referenceResolution.y, "height");
    if (!(settings.matchWidthOrHeight >= 0.0f && settings.matchWidthOrHeight <= 1.0f)) {
        // Clamping would let NaN through, so it gets the even blend instead.
        const float fixed =
            std::isnan(settings.matchWidthOrHeight) ? 0.5f : std::clamp(settings.matchWidthOrHeight, 0.0f, 1.0f);
        Log::Warning("Canvas match width or height " + NumberText(settings.matchWidthOrHeight) +
                     " is outside 0-1; using " + NumberText(fixed));
        settings.matchWidthOrHeight = fixed;
    }
    m_settings = settings;
}

float Canvas::ScaleFactor() const { return ScaleFactorFor(Screen::Width(), Screen::Height()); }

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight) const {
    // A window side of 0 or less counts as 1, which keeps the ratio above zero for the logarithm
    // below and for the division in SizeFor.
    const float widthRatio = static_cast<float>(std::max(1, screenWidth)) / m_settings.referenceResolution.x;
    const float heightRatio = static_cast<float>(std::max(1, screenHeight)) / m_settings.referenceResolution.y;
    if (m_settings.scaleMode == CanvasScaleMode::Expand) return std::min(widthRatio, heightRatio);
    // A logarithmic blend treats halving and doubling alike, so 0.5 is a true middle.
    const float blend = std::log2(widthRatio) * (1.0f - m_settings.matchWidthOrHeight) +
                        std::log2(heightRatio) * m_settings.matchWidthOrHeight;
    // Turns the blended logarithm back into a ratio. A 3840x1080 window on a 1920x1080 reference
    // has ratios 2 and 1; at 0.5 the blend is 0.5 and the scale about 1.41.
    return std::exp2(blend);
}

Vector2 Canvas::Size() const { return SizeFor(Screen::Width(), Screen::Height()); }

Vector2 Canvas::SizeFor(int screenWidth, int screenHeight) const {
    const float scale = ScaleFactorFor(screenWidth, screenHeight);
    return {static_cast<float>(std::max(1, screenWidth)) / scale,
            static_cast<float>(std::max(1, screenHeight)) / scale};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPixels) const { return screenPixels / ScaleFactor(); }

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint) const { return canvasPoint * ScaleFactor(); }

bool Canvas::IsRoot() const {
    // Starts at the parent so this canvas does not find itself; one canvas at any depth above is
    // enough.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

}  // namespace quodra
