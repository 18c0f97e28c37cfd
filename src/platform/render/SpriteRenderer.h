// Draws a sprite on its object: tinted, optionally mirrored, through an optional material.
#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <memory>

namespace quodra {

class Material;

class SpriteRenderer : public Renderer {
public:
    // Null (or a sprite without a texture) draws nothing.
    const std::shared_ptr<const Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { m_sprite = std::move(sprite); }
    void SetSprite(const Sprite& sprite) { m_sprite = std::make_shared<const Sprite>(sprite); }

    // Mirror the picture about the object's position (the sprite's pivot).
    bool FlipX() const { return m_flipX; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    bool FlipY() const { return m_flipY; }
    void SetFlipY(bool flip) { m_flipY = flip; }

    // Null: the sprite's texture as it is. Otherwise the material decides the picture
    // (see Material.h), with the sprite's texture standing in for an empty "_MainTex";
    // the sprite's rectangle selects the part drawn.
    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }

    void Draw(RenderContext& context) override;

private:
    std::shared_ptr<const Sprite> m_sprite;
    std::shared_ptr<Material> m_material;
    bool m_flipX = false;
    bool m_flipY = false;
};

}  // namespace quodra
