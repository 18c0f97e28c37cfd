// The home screen's part of "Main": the strip of world cards with its download card, the
// picture behind it, and the parents' button.
#pragma once

#include "platform/core/Ref.h"

#include <memory>

namespace quodra {

class RawImage;
class SpriteSet;
class Transform;
class UiPictures;

namespace scenes {

// Returns the picture behind the strip (it covers the screen once a world is centred).
Ref<RawImage> AddHomeScreen(Transform& canvas, const Ref<RawImage>& scenery, const std::shared_ptr<const UiPictures>& pictures,
                   const std::shared_ptr<SpriteSet>& sprites);

}  // namespace scenes
}  // namespace quodra
