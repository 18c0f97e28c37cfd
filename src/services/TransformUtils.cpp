/*
 * Small hierarchy helpers; the layer change is checked once at the public entry, then applied by a
 * recursive helper.
 */
#include "services/TransformUtils.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <string>

namespace quodra {
namespace {

constexpr int kLayerCount = 32;

void SetLayerOfTree(GameObject& object, int layer) {
    object.SetLayer(layer);
    for (Transform* child : object.GetTransform().Children()) SetLayerOfTree(child->GetGameObject(), layer);
}

}  // namespace

void TransformUtils::Clear(Transform& t) {
    Runtime& runtime = t.GetGameObject().GetRuntime();
    // Destruction waits for the end of the frame, so the child list stays whole while this loop
    // walks it.
    for (Transform* child : t.Children()) runtime.Destroy(child->GetGameObject());
}

void TransformUtils::Reset(Transform& t) {
    t.SetLocalPosition({});
    t.SetLocalRotation(0.0f);
    t.SetLocalScale(Vector3::One());
}

void TransformUtils::SetLayerRecursively(GameObject& object, int layer) {
    // Checked before any object is touched: -1 and 32 are refused with the whole tree unchanged.
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warning("[TransformUtils] Layer " + std::to_string(layer) + " is outside 0-31; '" + object.Name() +
                     "' keeps its layers");
        return;
    }
    SetLayerOfTree(object, layer);
}

}  // namespace quodra
