/*
 * Gives graphics access to their rect and a shared way to add a quad, placed on screen and faded
 * by the element's alpha.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/render/DrawList.h"
#include "platform/ui/RectTransform.h"

namespace quodra {

RectTransform& Graphic::GetRectTransform() const { return RectTransform::Of(GetGameObject()); }

void Graphic::AddQuad(DrawList& list, const DrawArgs& args, const Texture* texture, const UiRect& area,
                      const std::array<Vector2, 4>& uvs, std::array<Color, 4> colors) {
    // y grows upward in element space, so the top edge is y plus height.
    const float left = area.x;
    const float right = area.x + area.width;
    const float bottom = area.y;
    const float top = area.y + area.height;
    const std::array<Vector2, 4> corners{args.toScreen.Apply({left, top}), args.toScreen.Apply({right, top}),
                                         args.toScreen.Apply({right, bottom}), args.toScreen.Apply({left, bottom})};
    bool shows = false;
    // Multiplies all four alphas in the local copy and notes whether one stays above 0; a single
    // visible corner keeps the quad.
    for (Color& c : colors) shows |= (c.a *= args.alpha) > 0.0f;
    if (!shows) return;  // an invisible catcher of taps costs a whole blended quad otherwise
    list.AddQuad(texture, corners, uvs, colors);
}

}  // namespace quodra
