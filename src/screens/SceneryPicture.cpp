/*
 * Puts a sprite's texture on a raw image, or clears and disables the image when there is no
 * sprite.
 */
#include "screens/SceneryPicture.h"

#include "platform/render/Sprite.h"
#include "platform/ui/RawImage.h"

namespace quodra {

void SceneryPicture::Set(const Ref<RawImage>& image, const std::shared_ptr<const Sprite>& picture) {
    if (!image) return;
    image->SetTexture(picture ? picture->GetTexture() : nullptr);
    image->SetEnabled(picture != nullptr);
}

bool SceneryPicture::Shows(const Ref<RawImage>& image, const std::shared_ptr<const Sprite>& picture) {
    // Compares textures, not sprites, so two sprites made from one texture count as the same
    // picture.
    return image && picture && image->Enabled() && image->GetTexture() == picture->GetTexture();
}

}  // namespace quodra
