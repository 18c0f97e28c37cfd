// Finds what is under a screen position for the EventSystem. The event system asks its
// raycasters in order (the UiSystem's CanvasRaycaster first, then for instance a
// Physics2DRaycaster for the world); the first one that hits something takes the pointer.
#pragma once

#include "platform/core/Vector.h"

namespace quodra {

class GameObject;

class Raycaster {
public:
    struct Hit {
        GameObject* object = nullptr;  // valid during the frame it was found in
        bool interactable = false;     // false: takes the pointer, but nothing reacts
        explicit operator bool() const { return object != nullptr; }
    };

    virtual ~Raycaster() = default;

    // The front-most object under the position (screen pixels, bottom-left origin), or none.
    virtual Hit Raycast(Vector2 screenPosition) = 0;
    // Whether its hits are UI elements: only those make the pointer "over the UI".
    virtual bool IsUi() const = 0;
    // Once at the start of every pointer frame the event system processes.
    virtual void BeginFrame() {}
};

}  // namespace quodra
