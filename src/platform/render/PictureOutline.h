// A light line around what shows of a rectangle of a picture: along the edges of its
// opaque area and along the rectangle's own sides, so that a piece cut from a picture
// stands out against a dark copy of that picture. Made on the CPU, once per picture and
// rectangle.
#pragma once

#include "platform/core/Color.h"
#include "platform/render/PixelRect.h"

#include <memory>

namespace quodra {

class Texture;

struct OutlineSettings {
    Color color{1.0f, 0.98f, 0.9f, 0.9f};  // blended over the picture by its alpha
    int width = 4;                          // pixels inward from the edge
};

class PictureOutline {
public:
    // A new texture of the rectangle's pixels (clipped to the picture; bottom-left origin)
    // with the outline drawn in. Pixels that show nothing stay clear. Null when the
    // rectangle leaves nothing of the picture or the picture kept no pixels.
    static std::shared_ptr<Texture> Make(const Texture& picture, PixelRect rect, const OutlineSettings& settings);
};

}  // namespace quodra
