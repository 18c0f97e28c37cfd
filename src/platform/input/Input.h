// The pointer and touches of the current frame. Screen positions are pixels with the
// origin at the bottom-left. Filled once a frame (FramePhase::Input) by the InputSystem
// from real SDL events or a script; game code only reads it.
#pragma once

#include "platform/core/Vector.h"

#include <vector>

namespace quodra {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;         // stable while the finger is down; 0 is the first finger
    Vector2 position;         // screen pixels, bottom-left origin
    Vector2 deltaPosition;    // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Touches of this frame, first finger first. Ended and cancelled touches appear for
    // the one frame in which they ended. With multi-touch off only the first finger exists.
    static const std::vector<Touch>& Touches();
    static int TouchCount();

    // The primary pointer: the first touch, or else the left mouse button.
    static Vector2 PointerPosition();
    static bool PointerPressed();   // went down this frame
    static bool PointerHeld();      // down now (including the frame it went down)
    static bool PointerReleased();  // went up this frame

    // The back key went down this frame: Escape on desktops, the back button on phones.
    static bool BackPressed();

    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
};

}  // namespace quodra
