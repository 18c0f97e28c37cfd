// Shows one of the screens' own pictures (a button's icon, the hint's crayon) on the Image
// (or RawImage, for a pattern that tiles or scrolls) or, in the world, the SpriteRenderer of
// its object (cut as the picture says: pivot and pixels per unit): loaded through the asset
// system when the object wakes, given back when it goes. Until the picture is in, nothing
// is drawn.
#pragma once

#include "content/PictureRef.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>

namespace quodra {

class UiPicture : public Component {
public:
    explicit UiPicture(PictureRef picture) : m_picture(std::move(picture)) {}

    bool Loaded() const { return m_loaded; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    PictureRef m_picture;
    bool m_requested = false;
    bool m_loaded = false;
};

}  // namespace quodra
