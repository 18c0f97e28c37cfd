/*
 * Holds the picture as a texture plus a pixel region of it, and turns both into a single tinted
 * quad when drawn. Both setters end in SetTexture, which cuts the region to the texture, so Draw
 * can divide it by the texture size to get fractions. A filled image then trims the quad and those
 * fractions by the same share, so the picture is cut off rather than squeezed.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    if (!sprite) {
        SetTexture(nullptr);
        return;
    }
    const TextureRect r = sprite->Rect();
    SetTexture(sprite->GetTexture(), UiRect{r.x, r.y, r.width, r.height});
    // Stored last, because SetTexture resets m_sprite.
    m_sprite = std::move(sprite);
}

void Image::SetTexture(std::shared_ptr<Texture> texture, std::optional<UiRect> pixelRect) {
    m_sprite.reset();
    m_texture = std::move(texture);
    if (!m_texture) {
        m_pixelRect = {};
        return;
    }
    const float w = static_cast<float>(m_texture->Width());
    const float h = static_cast<float>(m_texture->Height());
    UiRect whole{0.0f, 0.0f, w, h};
    if (!pixelRect) {
        m_pixelRect = whole;
        return;
    }
    const UiRect r = *pixelRect;
    const float x0 = std::clamp(r.x, 0.0f, w);
    const float y0 = std::clamp(r.y, 0.0f, h);
    // The lower bound x0 turns a negative width into an empty region. With a texture 100 wide, x
    // 80 and width 40 give x0 = 80 and x1 = 100, so 20 pixels remain.
    const float x1 = std::clamp(r.x + r.width, x0, w);
    const float y1 = std::clamp(r.y + r.height, y0, h);
    const UiRect cut{x0, y0, x1 - x0, y1 - y0};
    if (!(cut == r))
        Log::Warning("Image of '" + Name() + "': pixel rect (" + NumberText(r.x) + ", " + NumberText(r.y) + ", " +
                     NumberText(r.width) + ", " + NumberText(r.height) + ") reaches outside texture '" +
                     m_texture->Name() + "' (" + std::to_string(m_texture->Width()) + "x" +
                     std::to_string(m_texture->Height()) + "); cut to it");
    m_pixelRect = cut;
}

void Image::SetNativeSize() {
    // The region size goes in as the size delta, so it is the final size when both anchors are at
    // the same point.
    if (!m_texture) return;
    GetRectTransform().SetSizeDelta(m_pixelRect.Size());
}

// NaN is tested first because std::clamp would pass it through.
void Image::SetFillAmount(float amount) { m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void Image::Draw(DrawList& list, const DrawArgs& args) {
    UiRect area = args.rect;
    // Texture fractions of the region, y up: (u0, v0) bottom-left, (u1, v1) top-right.
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    // The size check avoids a division by zero; without a usable texture the fractions stay 0 to
    // 1.
    if (m_texture && m_texture->Width() > 0 && m_texture->Height() > 0) {
        const float w = static_cast<float>(m_texture->Width());
        const float h = static_cast<float>(m_texture->Height());
        u0 = m_pixelRect.x / w;
        u1 = (m_pixelRect.x + m_pixelRect.width) / w;
        v0 = m_pixelRect.y / h;
        v1 = (m_pixelRect.y + m_pixelRect.height) / h;
    }
    if (m_type == ImageType::Filled) {
        if (m_fillAmount <= 0.0f) return;
        const bool fromEnd = m_fillOrigin == FillOrigin::End;
        if (m_fillMethod == FillMethod::Horizontal) {
            const float shown = area.width * m_fillAmount;
            const float uShown = (u1 - u0) * m_fillAmount;
            // From the end, the near edge moves and the far edge stays. A width of 200 at 0.25
            // shows 50 units, starting 150 further right, with u0 at 0.75 for a whole texture.
            if (fromEnd) {
                area.x += area.width - shown;
                u0 = u1 - uShown;
            } else {
                u1 = u0 + uShown;
            }
            area.width = shown;
        } else {
            const float shown = area.height * m_fillAmount;
            const float vShown = (v1 - v0) * m_fillAmount;
            if (fromEnd) {
                area.y += area.height - shown;
                v0 = v1 - vShown;
            } else {
                v1 = v0 + vShown;
            }
            area.height = shown;
        }
    }
    // The draw list counts v from the top.
    const std::array<Vector2, 4> uvs{Vector2{u0, 1.0f - v1}, Vector2{u1, 1.0f - v1}, Vector2{u1, 1.0f - v0},
                                     Vector2{u0, 1.0f - v0}};
    const Color c = GetColor();
    AddQuad(list, args, m_texture.get(), area, uvs, {c, c, c, c});
}

}  // namespace quodra
