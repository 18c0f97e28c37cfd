// The level grid's part of "Main": the grid of level tiles over the world's scenery, the
// arrows to the neighbouring worlds and the button home.
#pragma once

#include "platform/core/Ref.h"

#include <memory>

namespace quodra {

class RawImage;
class SpriteSet;
class Transform;
class UiPictures;

namespace scenes {

void AddLevelSelectionScreen(Transform& canvas, const Ref<RawImage>& scenery, const Ref<RawImage>& transition,
                             const std::shared_ptr<const UiPictures>& pictures,
                             const std::shared_ptr<SpriteSet>& sprites);

}  // namespace scenes
}  // namespace quodra
