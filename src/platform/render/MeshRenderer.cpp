/*
 * Draws a material's picture as one quad, sized by the set size or else by the picture, and placed
 * around the pivot.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quodra {

void MeshRenderer::SetSize(Vector2 size) {
    // NaN and infinity also become 0, so (NaN, 50) is kept as (0, 50).
    auto tidy = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    m_size = {tidy(size.x), tidy(size.y)};
}

Vector2 MeshRenderer::QuadSize() const {
    // One positive component is enough to rule out the picture's size: (200, 0) is returned as it
    // is, and Draw then skips the quad.
    if (m_size.x > 0.0f || m_size.y > 0.0f || !m_material) return m_size;
    const std::shared_ptr<Texture> texture = m_material->Resolve(nullptr);
    return texture ? Vector2{float(texture->Width()), float(texture->Height())} : Vector2{};
}

void MeshRenderer::Draw(RenderContext& context) {
    if (!m_material || GetColor().a <= 0.0f) return;
    const std::shared_ptr<Texture> texture = m_material->Resolve(nullptr);
    if (!texture) return;
    const Vector2 size = QuadSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return;

    // A 200x100 quad with the default pivot runs from (-100, -50) to (100, 50).
    const Vector2 min{-m_pivot.x * size.x, -m_pivot.y * size.y};
    const Vector2 max = min + size;
    context.AddRect(texture.get(), min, max, {Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, GetColor());
}

}  // namespace quodra
