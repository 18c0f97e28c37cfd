// Finds where a named object is on screen, for scripted input: a UI element's centre
// through its canvas, any other object's position through the main camera.
#pragma once

#include "platform/core/Vector.h"

#include <optional>
#include <string>

namespace quodra {

class GameObject;
class Runtime;

class ObjectLookup {
public:
    // The first active object of that name in the loaded scenes, depth first.
    static GameObject* FindActive(const Runtime& runtime, const std::string& name);
    // Screen pixels, bottom-left origin; nothing when there is no such object or no way
    // to map it (no canvas above a UI element, no main camera).
    static std::optional<Vector2> ScreenPosition(const Runtime& runtime, const std::string& name);
};

}  // namespace quodra
