/*
 * Builds world and UI templates as closures that share the skeleton and hold the start settings
 * and the name. Each call of a closure creates one object, adds the SkeletonAnimation, then adds
 * the renderer, which looks that animation up on its own object when it draws.
 */
#include "platform/anim/SkeletonTemplate.h"

#include "platform/anim/SkeletonRenderer.h"
#include "platform/anim/UiSkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"

#include <utility>

namespace quodra {

Template SkeletonTemplate::ForWorld(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start,
                                    int sortingOrder) {
    if (!skeleton) {
        Log::Warning("[Skeleton] a world template needs a skeleton; none was given");
        return {};
    }
    // Read before the capture below moves the pointer out; the template and its objects share this
    // name.
    std::string name = skeleton->Name();
    return Template(name, [skeleton = std::move(skeleton), start = std::move(start), sortingOrder,
                           name](Transform* parent) -> GameObject* {
        GameObject* object = GameObject::Create(name, parent);
        // The lambda is not mutable, so its captures are const and each call starts from the same
        // skeleton and start.
        object->AddComponent<SkeletonAnimation>(skeleton, start);
        object->AddComponent<SkeletonRenderer>()->SetSortingOrder(sortingOrder);
        return object;
    });
}

Template SkeletonTemplate::ForUi(std::shared_ptr<const AnimationTemplate> skeleton, SkeletonStart start) {
    if (!skeleton) {
        Log::Warning("[Skeleton] a UI template needs a skeleton; none was given");
        return {};
    }
    std::string name = skeleton->Name();
    return Template(name, [skeleton = std::move(skeleton), start = std::move(start),
                           name](Transform* parent) -> GameObject* {
        GameObject* object = GameObject::Create(name, parent);
        RectTransform::Of(*object);
        object->AddComponent<SkeletonAnimation>(skeleton, start);
        object->AddComponent<UiSkeletonRenderer>();
        return object;
    });
}

}  // namespace quodra
