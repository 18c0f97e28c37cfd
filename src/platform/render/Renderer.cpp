#include "platform/render/Renderer.h"

#include "platform/render/DrawList.h"

#include <algorithm>

namespace quodra {

void RenderContext::AddRect(const Texture* texture, Vector2 min, Vector2 max, const std::array<Vector2, 4>& uvs,
                            Color color) {
    const Affine2& m = localToScreen;
    const std::array<Vector2, 4> corners = {m.Apply({min.x, max.y}), m.Apply({max.x, max.y}), m.Apply({max.x, min.y}),
                                            m.Apply({min.x, min.y})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    if (!Visible(x0, y0, x1, y1)) return;
    list.AddQuad(texture, corners, uvs, color);
}

}  // namespace quodra
