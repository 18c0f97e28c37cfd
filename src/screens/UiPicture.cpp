#include "screens/UiPicture.h"

#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace quodra {

void UiPicture::Awake() {
    Image* image = GetComponent<Image>();
    AssetSystem* assets = AssetSystem::Current();
    if (!image || !assets || m_guid.empty()) return;
    image->SetEnabled(false);
    m_requested = true;
    Ref<UiPicture> self(this);
    Ref<Image> target(image);
    assets->LoadTexture(m_guid, [self, target](const AssetResult<Texture>& result) {
        if (!self || !target) return;
        if (!result.Succeeded()) {
            Log::Warning("A picture of '" + self->Name() + "' is left out: " + result.error);
            return;
        }
        result.asset->SetDisplayOnly(true);
        target->SetTexture(result.asset);
        target->SetEnabled(true);
        self->m_loaded = true;
    });
}

void UiPicture::OnDestroy() {
    if (!m_requested) return;
    if (AssetSystem* assets = AssetSystem::Current()) assets->Release(m_guid);
}

}  // namespace quodra
