// Base of everything the UI draws (images, raw images, text): a colour, whether the
// pointer can hit it, and the drawing of its quads. A graphic fills its object's
// RectTransform rect; the UiSystem calls Draw once a frame with the element's placement.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/core/Affine2.h"
#include "platform/ui/UiRect.h"

#include <array>

namespace quodra {

class DrawList;
class RectTransform;
class Texture;

class Graphic : public Component {
public:
    // Multiplies the texture; straight alpha. White unless a derived graphic says otherwise.
    Color GetColor() const { return m_color; }
    void SetColor(Color color) { m_color = color; }
    // Whether the pointer can hit this graphic (events go to it and it blocks what is under).
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool target) { m_raycastTarget = target; }

    RectTransform& GetRectTransform() const;

    // Where and how the element is drawn this frame.
    struct DrawArgs {
        Affine2 toScreen;      // element space (canvas units, origin at the pivot) to screen pixels
        UiRect rect;            // the element's rect in element space
        float alpha = 1.0f;     // from the canvas groups above
        float canvasScale = 1;  // screen pixels per canvas unit
    };

protected:
    friend class UiSystem;
    virtual void Draw(DrawList& list, const DrawArgs& args) = 0;

    // Adds a quad over `area` (element space). Corners of uvs and colors are in the order
    // top-left, top-right, bottom-right, bottom-left; colours are multiplied by the alpha.
    static void AddQuad(DrawList& list, const DrawArgs& args, const Texture* texture, const UiRect& area,
                        const std::array<Vector2, 4>& uvs, std::array<Color, 4> colors);

private:
    Color m_color = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace quodra
