#include "platform/render/SpriteRenderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quodra {

void SpriteRenderer::Draw(RenderContext& context) {
    if (!m_sprite || !m_sprite->GetTexture() || GetColor().a <= 0.0f) return;
    const std::shared_ptr<Texture>& own = m_sprite->GetTexture();
    const std::shared_ptr<Texture> texture = m_material ? m_material->Resolve(own) : own;
    if (!texture) return;

    Vector2 min = m_sprite->Min();
    Vector2 max = m_sprite->Max();
    const TextureRect rect = m_sprite->Rect();
    const float w = static_cast<float>(own->Width());
    const float h = static_cast<float>(own->Height());
    float u0 = rect.x / w, u1 = (rect.x + rect.width) / w;
    float vTop = 1.0f - (rect.y + rect.height) / h, vBottom = 1.0f - rect.y / h;
    if (m_flipX) {
        min.x = -min.x;
        max.x = -max.x;
        std::swap(min.x, max.x);
        std::swap(u0, u1);
    }
    if (m_flipY) {
        min.y = -min.y;
        max.y = -max.y;
        std::swap(min.y, max.y);
        std::swap(vTop, vBottom);
    }

    context.AddRect(texture.get(), min, max, {Vector2{u0, vTop}, {u1, vTop}, {u1, vBottom}, {u0, vBottom}},
                    GetColor());
}

}  // namespace quodra
