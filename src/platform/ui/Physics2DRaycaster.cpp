/*
 * Makes one pass over the colliders at the world point under the pointer and keeps the front-most
 * candidate so far, with its sorting order and draw path. Nothing is kept between calls.
 */
#include "platform/ui/Physics2DRaycaster.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <vector>

namespace quodra {
namespace {

// The first active and enabled renderer decides; an object whose renderers are all off counts as
// 0.
int SortingOrderOf(const GameObject& object) {
    for (const Renderer* renderer : object.GetComponents<Renderer>())
        if (renderer->IsActiveAndEnabled()) return renderer->SortingOrder();
    return 0;
}

// Where the render system's walk meets the object: its scene among the loaded ones, its
// root's index, then its sibling index at each level down. Later paths draw on top.
std::vector<int> DrawPath(const GameObject& object, const std::vector<Scene*>& scenes) {
    std::vector<int> path;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) path.push_back(t->SiblingIndex());
    const auto scene = std::find(scenes.begin(), scenes.end(), &object.GetScene());
    path.push_back(static_cast<int>(scene - scenes.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

Raycaster::Hit Physics2DRaycaster::Raycast(Vector2 screenPosition) {
    PhysicsWorld2D* world = m_runtime.Find<PhysicsWorld2D>();
    const Camera* camera = Camera::Main(m_runtime);
    if (!world || !camera) return {};
    const Vector2 point = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0.0f}).XY();

    GameObject* best = nullptr;
    int bestOrder = 0;
    std::vector<int> bestPath;
    const std::vector<Scene*> scenes = m_runtime.LoadedScenes();
    for (BoxCollider2D* collider : world->OverlapPoint(point)) {
        GameObject& object = collider->GetGameObject();
        if (!camera->Sees(object.Layer())) continue;
        const int order = SortingOrderOf(object);
        // A lower order loses at once, which saves building its path.
        if (best && order < bestOrder) continue;
        std::vector<int> path = DrawPath(object, scenes);
        // Vectors compare item by item and a prefix sorts first, so a child at {0, 2, 1} beats its
        // parent at {0, 2}. Equal paths, as from two colliders on one object, keep the first. A
        // higher order skips this test and wins whatever its path.
        if (best && order == bestOrder && path <= bestPath) continue;
        best = &object;
        bestOrder = order;
        bestPath = std::move(path);
    }
    return {best, best != nullptr};
}

}  // namespace quodra
