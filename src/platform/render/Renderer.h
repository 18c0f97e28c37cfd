// Base of the components that draw into the world: sprites, lines and meshes. The render
// system collects the active ones seen by the main camera, orders them by SortingOrder
// and then by hierarchy order (depth first through the scene roots and their children),
// and asks each to append its triangles to the frame's draw list.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Affine2.h"

#include <array>

namespace quodra {

class DrawList;
class Texture;

// Where a renderer's drawing lands this frame.
struct RenderContext {
    DrawList& list;
    Affine2 worldToScreen;  // world units to screen pixels (top-left origin, y down)
    Affine2 localToScreen;  // the renderer's object space to screen pixels
    float screenWidth = 0.0f;   // pixels
    float screenHeight = 0.0f;  // pixels

    // Whether a screen-space box (pixels) touches the screen; what does not is skipped.
    bool Visible(float minX, float minY, float maxX, float maxY) const {
        return maxX >= 0.0f && maxY >= 0.0f && minX <= screenWidth && minY <= screenHeight;
    }

    // Appends the local-space rectangle min..max (y up) as one quad, unless it lies off
    // the screen. uvs go top-left, top-right, bottom-right, bottom-left.
    void AddRect(const Texture* texture, Vector2 min, Vector2 max, const std::array<Vector2, 4>& uvs, Color color);
};

class Renderer : public Component {
public:
    // Lower orders are drawn first (further back).
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // Multiplies what is drawn; straight alpha, each channel 0-1.
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }

    // Appends this renderer's triangles (nothing when it has nothing to show or lies off
    // the screen).
    virtual void Draw(RenderContext& context) = 0;

private:
    int m_sortingOrder = 0;
    Color m_color = Color::White();
};

}  // namespace quodra
