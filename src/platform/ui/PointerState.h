// One pointer as the event system sees it in one frame: the mouse or one finger.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

struct PointerState {
    static constexpr int MouseId = -1;  // touches use their finger ids (0 and up)

    int id = MouseId;
    Vector2 position;       // screen pixels, bottom-left origin
    bool pressed = false;   // went down this frame
    bool held = false;      // down now, including the frame it went down
    bool released = false;  // went up this frame
    bool canceled = false;  // the system took the touch away: ends without a click
};

}  // namespace quodra
