// A liveness-checked reference to a GameObject, a Component or a Transform (which lives
// as long as its object). It reads as empty once its target is destroyed, so code can
// hold one across frames safely (a raw pointer cannot).
#pragma once

#include "platform/core/Object.h"

#include <memory>
#include <type_traits>

namespace quodra {

class Transform;

// The liveness record a Ref watches.
inline std::shared_ptr<const ObjectLife> LifeOf(const Object& object) { return object.Life(); }
std::shared_ptr<const ObjectLife> LifeOf(const Transform& transform);  // its GameObject's

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_target(target) {
        if (target) m_life = LifeOf(*target);
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The target, or null once it has been destroyed.
    T* Get() const { return m_life && m_life->alive ? m_target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* m_target = nullptr;
    std::shared_ptr<const ObjectLife> m_life;
};

}  // namespace quodra
