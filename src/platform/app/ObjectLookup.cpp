/*
 * Searches the loaded scenes by name, then maps the object found to a screen point. Nothing is
 * cached: each call searches again, so the answer follows objects that move, appear or become
 * inactive.
 */
#include "platform/app/ObjectLookup.h"

#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace quodra {
namespace {

GameObject* FindIn(GameObject& object, const std::string& name) {
    // An inactive object ends the search of its whole subtree, even if its own name matches.
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    for (Transform* child : object.GetTransform().Children())
        if (GameObject* found = FindIn(child->GetGameObject(), name)) return found;
    return nullptr;
}

Canvas* RootCanvasOf(GameObject& object) {
    Canvas* root = nullptr;
    // Each canvas met on the way up replaces the one before, so the topmost wins over nested ones.
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Canvas* canvas = t->GetGameObject().GetComponent<Canvas>()) root = canvas;
    return root;
}

}  // namespace

GameObject* ObjectLookup::FindActive(const Runtime& runtime, const std::string& name) {
    for (Scene* scene : runtime.LoadedScenes())
        for (GameObject* root : scene->RootObjects())
            if (GameObject* found = FindIn(*root, name)) return found;
    return nullptr;
}

std::optional<Vector2> ObjectLookup::ScreenPosition(const Runtime& runtime, const std::string& name) {
    GameObject* object = FindActive(runtime, name);
    if (!object) return std::nullopt;
    if (RectTransform* rect = object->GetComponent<RectTransform>()) {
        Canvas* canvas = RootCanvasOf(*object);
        if (!canvas) return std::nullopt;
        Vector2 centre;
        // Four corners at a quarter each give their mean: (0,0), (0,2), (4,2) and (4,0) give
        // (2,1).
        for (const Vector2& corner : rect->CanvasCorners()) centre += corner * 0.25f;
        return canvas->CanvasToScreen(centre);
    }
    Camera* camera = Camera::Main(runtime);
    if (!camera) return std::nullopt;
    return camera->WorldToScreenPoint(object->GetTransform().Position()).XY();
}

}  // namespace quodra
