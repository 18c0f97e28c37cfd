// What a pointer handler is told. Valid only during the call.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

class GameObject;

struct PointerEventData {
    int pointerId = 0;          // PointerState::MouseId or a finger id
    Vector2 position;           // screen pixels, bottom-left origin
    Vector2 delta;              // screen pixels moved since the last frame
    Vector2 pressPosition;      // screen pixels, where the pointer went down
    GameObject* hit = nullptr;  // the UI element or world object under the pointer now, or null
    bool dragging = false;
};

}  // namespace quodra
