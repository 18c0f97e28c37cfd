#include "platform/render/MeshRenderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quodra {

void MeshRenderer::SetSize(Vector2 size) {
    auto tidy = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    m_size = {tidy(size.x), tidy(size.y)};
}

void MeshRenderer::Draw(RenderContext& context) {
    if (!m_material || GetColor().a <= 0.0f) return;
    const std::shared_ptr<Texture> texture = m_material->Resolve(nullptr);
    if (!texture) return;
    Vector2 size = m_size;
    if (size.x <= 0.0f && size.y <= 0.0f) size = {float(texture->Width()), float(texture->Height())};
    if (size.x <= 0.0f || size.y <= 0.0f) return;

    const Vector2 min{-m_pivot.x * size.x, -m_pivot.y * size.y};
    const Vector2 max = min + size;
    const Affine2& m = context.localToScreen;
    const std::array<Vector2, 4> corners = {m.Apply({min.x, max.y}), m.Apply({max.x, max.y}), m.Apply({max.x, min.y}),
                                            m.Apply({min.x, min.y})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    if (!context.Visible(x0, y0, x1, y1)) return;
    context.list.AddQuad(texture.get(), corners, {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, GetColor());
}

}  // namespace quodra
