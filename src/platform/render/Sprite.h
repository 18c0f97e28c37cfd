// A picture to draw: a rectangle of a texture, the point of it that sits on its object's
// position (the pivot) and how many texture pixels make one world unit. Made at run time;
// held by value or through a shared_ptr, and keeps its texture alive either way.
#pragma once

#include "platform/core/Vector.h"

#include <memory>

namespace quodra {

class Texture;

// Pixels of a texture, origin at its bottom-left pixel (as Texture::GetPixel counts).
struct TextureRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const TextureRect&) const = default;

    // All of the texture (empty for null).
    static TextureRect Whole(const std::shared_ptr<Texture>& texture);
};

class Sprite {
public:
    // A sprite with no texture; it draws nothing.
    Sprite() = default;
    // rect is clamped into the texture and pixelsPerUnit below or at 0 becomes 1, each with
    // a warning line. pivot: 0-1 across the rectangle, (0, 0) its bottom-left, (0.5, 0.5)
    // its centre.
    Sprite(std::shared_ptr<Texture> texture, TextureRect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 1.0f);
    // The whole texture, centred, one pixel per unit. For another pivot or scale, pass
    // TextureRect::Whole(texture) to the constructor above.
    explicit Sprite(std::shared_ptr<Texture> texture);

    // Null when texture is null (a picture that failed to load has already said so).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, TextureRect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 1.0f);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    TextureRect Rect() const { return m_rect; }  // pixels
    Vector2 Pivot() const { return m_pivot; }    // 0-1
    float PixelsPerUnit() const { return m_pixelsPerUnit; }

    // Width and height in world units (the rectangle's pixels / pixels per unit).
    Vector2 Size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }
    // Corners in the object's local space, world units, relative to the pivot.
    Vector2 Min() const { return {-m_pivot.x * Size().x, -m_pivot.y * Size().y}; }
    Vector2 Max() const { return {(1.0f - m_pivot.x) * Size().x, (1.0f - m_pivot.y) * Size().y}; }

private:
    std::shared_ptr<Texture> m_texture;
    TextureRect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 1.0f;
};

}  // namespace quodra
