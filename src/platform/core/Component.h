// Base of every component: behaviour attached to a GameObject.
//
// Lifecycle, per component (the hooks below, called by the Runtime):
//   1. Awake      once, when its object is first active in a loaded scene (at once for
//                 a component added to such an object). When a scene activates, every
//                 component's Awake and OnEnable run before any component's Start.
//   2. OnEnable   each time it becomes enabled and its object active in hierarchy.
//   3. Start      once, at the next frame's start phase after its first OnEnable,
//                 before its first Update.
//   4. Update     every frame while enabled and active in hierarchy.
//   5. OnDisable  each time it stops being enabled and active (also before OnDestroy).
//   6. OnDestroy  once, when it or its object is destroyed, if Awake has run.
// Destroy() takes effect at the end of the frame; DestroyImmediate() at once. Memory is
// kept until the frame ends, so pointers taken during a frame stay valid for it, but
// only a Ref<> may be kept across frames.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <cstddef>
#include <string>

namespace quodra {

class GameObject;
class Runtime;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in hierarchy in a loaded scene, and not being destroyed.
    bool IsActiveAndEnabled() const;

    // Routines stop when this component is disabled or destroyed. Starting one on a
    // component that is not active and enabled logs an error and does nothing.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* m_gameObject = nullptr;
    std::size_t m_registryIndex = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_hooked = false;  // OnEnable has run without a matching OnDisable
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroying = false;
    bool m_destroyQueued = false;
};

}  // namespace quodra
