/*
 * Builds the template that dot copies are made from, drawing a disc when the settings bring no
 * sprite. Make settles the sprite once, so the copies share it and only their renderers differ.
 */
#include "gameplay/DotTemplate.h"

#include "frame/Poolable.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

// A white disc with a one-pixel soft rim, so that the tint alone gives its colour.
std::shared_ptr<const Sprite> Disc(float diameter, float pixelsPerUnit) {
    // The minimum of 2 keeps a zero or negative diameter from asking for an empty texture.
    const int side = std::max(2, static_cast<int>(std::ceil(diameter)));
    auto texture = Texture::Create(side, side, Color::Clear());
    const float radius = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            // Coverage falls from 1 to 0 over the last pixel before the radius: with radius 18, a
            // pixel centre 17.6 away gets 0.4.
            const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            if (coverage > 0.0f) texture->SetPixel(x, y, {1.0f, 1.0f, 1.0f, coverage});
        }
    texture->MarkChanged();
    return Sprite::Create(texture, TextureRect::Whole(texture), {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace

Template DotTemplate::Make(DotTemplateSettings settings) {
    std::shared_ptr<const Sprite> sprite = settings.sprite ? settings.sprite : Disc(settings.diameter, settings.pixelsPerUnit);
    const int order = settings.sortingOrder;
    // Sprite and order are captured by value because the function runs after settings is gone.
    return Template(std::string(kName), [sprite, order](Transform* parent) {
        GameObject* root = GameObject::Create(std::string(kName), parent);
        root->AddComponent<Poolable>(std::string(kName));
        auto* renderer = root->AddComponent<SpriteRenderer>();
        renderer->SetSprite(sprite);
        renderer->SetSortingOrder(order);
        return root;
    });
}

}  // namespace quodra
