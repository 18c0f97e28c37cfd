/*
 * Turns an object or a transform into the key, shared life record and runtime that a tween is
 * bound to; a null pointer leaves all three empty.
 */
#include "platform/tween/TweenTarget.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace quodra {

TweenTarget::TweenTarget(const Object* object) {
    if (!object) return;
    m_key = object;
    m_life = object->Life();
    // A destroyed object keeps its key and life, so the target reads as dead rather than as none,
    // but no runtime is looked up.
    if (!object->IsAlive()) return;
    if (const auto* component = dynamic_cast<const Component*>(object))
        m_runtime = &component->GetGameObject().GetRuntime();
    else if (const auto* gameObject = dynamic_cast<const GameObject*>(object))
        m_runtime = &gameObject->GetRuntime();
}

TweenTarget::TweenTarget(const Transform* transform) {
    if (!transform) return;
    const GameObject& owner = transform->GetGameObject();
    m_key = transform;
    m_life = owner.Life();
    if (owner.IsAlive()) m_runtime = &owner.GetRuntime();
}

}  // namespace quodra
