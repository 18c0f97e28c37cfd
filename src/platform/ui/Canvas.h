// The root of a UI tree drawn over the game: it scales a layout authored for a reference
// resolution to the window. Canvas units are reference pixels; the canvas rect is the
// window size divided by the scale factor, origin at the bottom-left, y up.
//
// Scale modes:
// - Expand (default): the scale is the smaller of width / reference width and height /
//   reference height, so the whole reference layout fits on every aspect: a 16:9 or
//   wider phone gets extra width (2400x1080 -> a 2400x1080 canvas), a 4:3 tablet extra
//   height (1024x768 -> 1920x1440). No single fixed blend below can do both.
// - MatchWidthOrHeight: the scale blends the width and height ratios logarithmically by
//   matchWidthOrHeight, 0 following the width and 1 the height.
// Every window size, even 1x1, gives a positive scale and a positive canvas size.
//
// Canvases draw in ascending sorting order; equal orders draw in creation order. Only a
// canvas with no canvas above it is a root; a Canvas under another one is drawn as part
// of it and its own settings do not apply.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/ui/UiRect.h"

namespace quodra {

enum class CanvasScaleMode { Expand, MatchWidthOrHeight };

struct CanvasSettings {
    Vector2 referenceResolution{1920.0f, 1080.0f};  // pixels
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;  // 0-1, MatchWidthOrHeight only
    int sortingOrder = 0;
};

class Canvas : public Component {
public:
    explicit Canvas(CanvasSettings settings = {});

    const CanvasSettings& Settings() const { return m_settings; }
    // A reference size below 1 or a blend outside 0-1 is corrected, with a warning.
    void SetSettings(CanvasSettings settings);
    int SortingOrder() const { return m_settings.sortingOrder; }
    void SetSortingOrder(int order) { m_settings.sortingOrder = order; }

    // Screen pixels per canvas unit, for the current Screen or a given window (pixels).
    float ScaleFactor() const;
    float ScaleFactorFor(int screenWidth, int screenHeight) const;
    // Canvas units.
    Vector2 Size() const;
    Vector2 SizeFor(int screenWidth, int screenHeight) const;
    UiRect Rect() const { return {0.0f, 0.0f, Size().x, Size().y}; }

    // Screen pixels (bottom-left origin, as Input reports them) to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screenPixels) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;

    // False for a canvas nested under another canvas.
    bool IsRoot() const;

private:
    CanvasSettings m_settings;
};

}  // namespace quodra
