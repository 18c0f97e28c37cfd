// The template of the dot-to-dot mission's dot, registered on the Pool under "child_Dot":
// a root named "child_Dot" with a Poolable and a sprite renderer (tinted by the mission).
// The dot is never tapped (the chip is), so it has no collider: one would lie under the
// chip on the outline's last waypoint and could take its tap.
#pragma once

#include "platform/core/Template.h"

#include <memory>
#include <string_view>

namespace quodra {

class Sprite;

struct DotTemplateSettings {
    std::shared_ptr<const Sprite> sprite;  // null: a white disc of `diameter`
    float diameter = 36.0f;                // pixels, for the built disc
    float pixelsPerUnit = 1.0f;            // of the built disc (the game's world: 100)
    int sortingOrder = 2;                  // above the outline and the line images
};

class DotTemplate {
public:
    static constexpr std::string_view kName = "child_Dot";  // also its pool id

    static Template Make(DotTemplateSettings settings = {});
};

}  // namespace quodra
