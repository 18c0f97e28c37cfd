// Helpers over transforms and their hierarchies.
#pragma once

namespace quodra {

class GameObject;
class Transform;

class TransformUtils {
public:
    // Destroys every child of t (with its own children) at the end of the frame.
    static void Clear(Transform& t);
    // Local position zero, rotation 0 degrees, scale one.
    static void Reset(Transform& t);
    // Sets layer (0-31) on object, then on each child in child order, depth first. A
    // layer out of range logs a warning and changes nothing.
    static void SetLayerRecursively(GameObject& object, int layer);
};

}  // namespace quodra
