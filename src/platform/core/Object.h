// Base of everything that lives in a scene (game objects and components). An object
// owns a small shared liveness record so that references to it can tell, without
// touching freed memory, that it has been destroyed.
#pragma once

#include <memory>

namespace quodra {

struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { m_life->alive = false; }

    // False from the moment the object is destroyed (immediately or at frame end).
    bool IsAlive() const { return m_life->alive; }
    std::shared_ptr<const ObjectLife> Life() const { return m_life; }

protected:
    void MarkDestroyed() { m_life->alive = false; }

private:
    std::shared_ptr<ObjectLife> m_life = std::make_shared<ObjectLife>();
};

// Whether p points at a live object; null is not alive.
inline bool IsAlive(const Object* p) { return p != nullptr && p->IsAlive(); }

}  // namespace quodra
