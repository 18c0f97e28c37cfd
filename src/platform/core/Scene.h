// A set of root objects built by a named scene builder. Scenes are built while held
// back (no hooks run), then activated: only then do their components wake up.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quodra {

class GameObject;

enum class SceneState {
    Held,      // built, waiting for activation: its objects exist but nothing runs
    Loaded,    // active: its components run
    Unloaded,  // its objects are being or have been destroyed
};

class Scene {
public:
    const std::string& Name() const { return m_name; }
    SceneState State() const { return m_state; }
    bool IsLoaded() const { return m_state == SceneState::Loaded; }
    // The scene of objects that survive scene loads.
    bool IsPersistent() const { return m_persistent; }
    const std::vector<GameObject*>& RootObjects() const { return m_roots; }

    explicit Scene(std::string name, SceneState state, bool persistent = false)
        : m_name(std::move(name)), m_state(state), m_persistent(persistent) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    friend class Runtime;
    friend class Transform;
    std::string m_name;
    SceneState m_state;
    bool m_persistent;
    std::vector<GameObject*> m_roots;
};

// Builds a scene's objects, components and bindings with GameObject::Create.
using SceneBuilder = std::function<void()>;

}  // namespace quodra
