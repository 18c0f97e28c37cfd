/*
 * Builds sprites whose rectangle lies inside their texture. Construction from a texture always
 * ends in the four-argument constructor, which replaces an unusable scale, pivot or rectangle with
 * a warning instead of failing, so Size can divide by the scale. The Create functions only put a
 * null check in front.
 */
#include "platform/render/Sprite.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

std::string Describe(const TextureRect& r) {
    std::string out = "(";
    out += std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
    return out;
}

bool Finite(const TextureRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

Sprite::Sprite(std::shared_ptr<Texture> texture, TextureRect rect, Vector2 pivot, float pixelsPerUnit)
    : m_texture(std::move(texture)), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {
    // Negated so that NaN, which fails every ordered comparison, is caught too.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) {
        Log::Warning("Sprite: pixels per unit " + std::to_string(pixelsPerUnit) + " is not above 0; using 1");
        m_pixelsPerUnit = 1.0f;
    }
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
        Log::Warning("Sprite: the pivot is not a number; using the centre");
        m_pivot = {0.5f, 0.5f};
    }
    // Without a texture there is nothing to clamp to, and m_rect stays empty.
    if (!m_texture) return;
    const float w = static_cast<float>(m_texture->Width());
    const float h = static_cast<float>(m_texture->Height());
    TextureRect clamped{0.0f, 0.0f, w, h};
    if (Finite(rect)) {
        clamped.x = std::clamp(rect.x, 0.0f, w);
        clamped.y = std::clamp(rect.y, 0.0f, h);
        // Clamps the right edge, not the width: x -10 with width 30 in a texture 100 wide gives x
        // 0 and width 20. An edge left of clamped.x gives width 0.
        clamped.width = std::clamp(rect.x + rect.width, clamped.x, w) - clamped.x;
        clamped.height = std::clamp(rect.y + rect.height, clamped.y, h) - clamped.y;
    }
    // A rectangle that is not finite differs as well, so it warns and becomes the whole texture.
    if (!(clamped == rect))
        Log::Warning("Sprite: the rectangle " + Describe(rect) + " leaves the texture '" + m_texture->Name() + "' (" +
                     std::to_string(m_texture->Width()) + "x" + std::to_string(m_texture->Height()) +
                     "); using " + Describe(clamped));
    m_rect = clamped;
}

TextureRect TextureRect::Whole(const std::shared_ptr<Texture>& texture) {
    return texture ? TextureRect{0.0f, 0.0f, float(texture->Width()), float(texture->Height())} : TextureRect{};
}

// The texture is copied, not moved, because Whole reads it in the same argument list, whose
// evaluation order is not fixed.
Sprite::Sprite(std::shared_ptr<Texture> texture) : Sprite(texture, TextureRect::Whole(texture)) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, TextureRect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) return nullptr;
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    return std::make_shared<Sprite>(std::move(texture));
}

}  // namespace quodra
