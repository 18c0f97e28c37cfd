// A picture that a content asset names without loading it: the texture asset and how a
// sprite is cut from it. For pictures only one of which is shown at a time (the seasons'
// themes), loaded when their owner is chosen rather than with the whole list.
#pragma once

#include "platform/core/Vector.h"

#include <string>

namespace quodra {

struct PictureRef {
    std::string texture;  // GUID of the texture asset
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f};
};

}  // namespace quodra
