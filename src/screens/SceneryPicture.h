// The scenery behind the home screen and the level grid: a world's environment picture
// drawn to cover the screen whatever its shape, or nothing.
#pragma once

#include "platform/core/Ref.h"

#include <memory>

namespace quodra {

class RawImage;
class Sprite;

class SceneryPicture {
public:
    // Shows the sprite's texture (a whole picture) on the image; null hides it.
    static void Set(const Ref<RawImage>& image, const std::shared_ptr<const Sprite>& picture);
    static bool Shows(const Ref<RawImage>& image, const std::shared_ptr<const Sprite>& picture);
};

}  // namespace quodra
