// What a tween is bound to: the identity that Tween::KillAll matches and the liveness
// the tween checks before it touches anything. A transform's identity is the Transform
// itself (so tweens on a component and on its transform are told apart) and its
// liveness is its GameObject's. Made implicitly from an object, a component or a
// transform, so call sites pass `this` or `GetTransform()` as they are.
#pragma once

#include "platform/core/Object.h"

#include <cstddef>
#include <memory>

namespace quodra {

class Runtime;
class Transform;

class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(const Object* object);
    TweenTarget(const Object& object) : TweenTarget(&object) {}
    TweenTarget(const Transform* transform);
    TweenTarget(const Transform& transform) : TweenTarget(&transform) {}

    bool IsNone() const { return m_key == nullptr; }
    const void* Key() const { return m_key; }
    // A tween without a target is never stopped by a destruction.
    bool IsAlive() const { return !m_life || m_life->alive; }
    const std::shared_ptr<const ObjectLife>& Life() const { return m_life; }
    // The runtime the target lives in; null for no target or a destroyed one.
    Runtime* GetRuntime() const { return IsAlive() ? m_runtime : nullptr; }

private:
    const void* m_key = nullptr;
    std::shared_ptr<const ObjectLife> m_life;
    Runtime* m_runtime = nullptr;
};

}  // namespace quodra
