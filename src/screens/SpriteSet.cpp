/*
 * Loads a list of named pictures and hands them out as sprites. The constructor makes a slot for
 * each name it finds and starts the texture load; the load's callback fills in the sprite and then
 * runs the waiting callbacks in the order they were added. The set holds the slots and the load
 * callbacks only weak references, so a result that arrives after the set is gone is dropped.
 */
#include "screens/SpriteSet.h"

#include "content/UiPictures.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace quodra {

SpriteSet::SpriteSet(const UiPictures* pictures, const std::vector<std::string>& names) {
    AssetSystem* assets = AssetSystem::Current();
    for (const std::string& name : names) {
        const PictureRef* picture = pictures ? pictures->Find(name) : nullptr;
        if (!picture) {
            Log::Warning("No picture '" + name + "' for the screens");
            continue;
        }
        auto slot = std::make_shared<Slot>();
        slot->texture = picture->texture;
        m_slots.emplace(name, slot);
        if (!assets) continue;
        std::weak_ptr<Slot> weak = slot;
        // Copied so that the callback does not depend on the picture list outliving the load.
        const PictureRef cut = *picture;
        assets->LoadTexture(picture->texture, [weak, cut, name](const AssetResult<Texture>& result) {
            const std::shared_ptr<Slot> held = weak.lock();
            if (!held) return;
            // The list is taken out before the result is looked at: on failure its callbacks are
            // dropped uncalled, on success they run from a local vector that later calls cannot
            // change.
            auto waiting = std::move(held->waiting);
            held->waiting.clear();
            if (!result.Succeeded()) {
                Log::Warning("The picture '" + name + "' is left out: " + result.error);
                return;
            }
            result.asset->SetDisplayOnly(true);
            // Stored before the waiting callbacks run, so a Get made from inside one already
            // returns the sprite.
            held->sprite = Sprite::Create(result.asset, TextureRect::Whole(result.asset), cut.pivot, cut.pixelsPerUnit);
            for (auto& then : waiting) then(held->sprite);
        });
    }
}

SpriteSet::~SpriteSet() {
    AssetSystem* assets = AssetSystem::Current();
    if (!assets) return;
    for (const auto& [name, slot] : m_slots) assets->Release(slot->texture);
}

std::shared_ptr<const Sprite> SpriteSet::Get(const std::string& name) const {
    const auto found = m_slots.find(name);
    return found == m_slots.end() ? nullptr : found->second->sprite;
}

void SpriteSet::WhenLoaded(const std::string& name, std::function<void(std::shared_ptr<const Sprite>)> then) {
    const auto found = m_slots.find(name);
    if (found == m_slots.end() || !then) return;
    if (found->second->sprite) then(found->second->sprite);
    else found->second->waiting.push_back(std::move(then));
}

}  // namespace quodra
