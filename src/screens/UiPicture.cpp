/*
 * Loads one texture for whichever drawing component sits on the same object and hands it over when
 * it arrives. Awake picks the target and starts the load; the load's callback fills the target and
 * sets m_loaded. The callback can come after the object or its component is gone, so it captures
 * Refs and tests them before use. m_requested ties the load to the release in OnDestroy.
 */
#include "screens/UiPicture.h"

#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

namespace quodra {

void UiPicture::Awake() {
    Image* image = GetComponent<Image>();
    // At most one of the three pointers ends up set: Image wins over RawImage, and RawImage over
    // SpriteRenderer.
    RawImage* raw = image ? nullptr : GetComponent<RawImage>();
    SpriteRenderer* sprite = image || raw ? nullptr : GetComponent<SpriteRenderer>();
    AssetSystem* assets = AssetSystem::Current();
    if ((!image && !raw && !sprite) || !assets || m_picture.texture.empty()) return;
    if (image) image->SetEnabled(false);
    if (raw) raw->SetEnabled(false);
    // Set only once the checks above have passed, so OnDestroy gives back just what was asked for,
    // including a load that failed.
    m_requested = true;
    Ref<UiPicture> self(this);
    Ref<Image> toImage(image);
    Ref<RawImage> toRaw(raw);
    Ref<SpriteRenderer> toSprite(sprite);
    assets->LoadTexture(m_picture.texture, [self, toImage, toRaw, toSprite](const AssetResult<Texture>& result) {
        if (!self) return;
        if (!result.Succeeded()) {
            Log::Warning("A picture of '" + self->Name() + "' is left out: " + result.error);
            return;
        }
        result.asset->SetDisplayOnly(true);
        if (toImage) {
            toImage->SetTexture(result.asset);
            toImage->SetEnabled(true);
        } else if (toRaw) {
            toRaw->SetTexture(result.asset);
            toRaw->SetEnabled(true);
        } else if (toSprite) {
            const PictureRef& picture = self->m_picture;
            toSprite->SetSprite(Sprite::Create(result.asset, TextureRect::Whole(result.asset), picture.pivot,
                                               picture.pixelsPerUnit));
        }
        self->m_loaded = true;
    });
}

void UiPicture::OnDestroy() {
    if (!m_requested) return;
    if (AssetSystem* assets = AssetSystem::Current()) assets->Release(m_picture.texture);
}

}  // namespace quodra
