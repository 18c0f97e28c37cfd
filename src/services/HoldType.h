// What the hold events of the gesture input carry.
#pragma once

#include <cstdint>

namespace quodra {

enum class HoldType : std::int32_t {
    ScreenPosition = 0,     // the finger's screen position, pixels
    DeltaFromStart = 1,     // pixels from where the finger went down
    DeltaFromPrevious = 2,  // pixels moved since the previous frame
    VirtualStick = 3,       // a joystick centred where the finger went down, each axis -1..1
};

}  // namespace quodra
