#include "platform/render/SpriteRenderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quodra {
namespace {

// Narrows rect, and the quad min-max it covers, to the texture's visible area and one
// pixel around it (so smooth sampling still fades out at the edge). False when nothing
// of the rectangle shows.
bool Trim(const Texture& texture, TextureRect& rect, Vector2& min, Vector2& max) {
    const PixelRect visible = texture.VisibleArea();
    if (visible.Empty()) return false;
    const float x0 = std::max(rect.x, static_cast<float>(visible.x - 1));
    const float y0 = std::max(rect.y, static_cast<float>(visible.y - 1));
    const float x1 = std::min(rect.x + rect.width, static_cast<float>(visible.x + visible.width + 1));
    const float y1 = std::min(rect.y + rect.height, static_cast<float>(visible.y + visible.height + 1));
    if (x0 >= x1 || y0 >= y1) return false;
    if (rect.width <= 0.0f || rect.height <= 0.0f) return false;
    const float unitsX = (max.x - min.x) / rect.width;
    const float unitsY = (max.y - min.y) / rect.height;
    min = {min.x + (x0 - rect.x) * unitsX, min.y + (y0 - rect.y) * unitsY};
    max = {max.x - (rect.x + rect.width - x1) * unitsX, max.y - (rect.y + rect.height - y1) * unitsY};
    rect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

void SpriteRenderer::Draw(RenderContext& context) {
    if (!m_sprite || !m_sprite->GetTexture() || GetColor().a <= 0.0f) return;
    const std::shared_ptr<Texture>& own = m_sprite->GetTexture();
    const Material::SpriteDraw drawn =
        m_material ? m_material->ResolveSprite(own, m_sprite->Rect()) : Material::SpriteDraw{own, m_sprite->Rect()};
    const std::shared_ptr<Texture>& texture = drawn.texture;
    if (!texture) return;

    Vector2 min = m_sprite->Min();
    Vector2 max = m_sprite->Max();
    TextureRect rect = drawn.rect;
    // The rectangle counts in the drawn picture when that is the sprite's own or made from
    // it; another material's picture is stretched as the sprite's own would be, whole.
    const bool ownShape = texture == own || m_material->Kind() == MaterialKind::Outline;
    // Only the part of the picture that shows is drawn; a line drawn across a big, mostly
    // clear picture then costs its own size.
    if (ownShape && !Trim(*texture, rect, min, max)) return;
    const Texture& space = ownShape ? *texture : *own;
    const float w = static_cast<float>(space.Width());
    const float h = static_cast<float>(space.Height());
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
