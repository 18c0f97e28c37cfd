// A named object of a scene: a Transform, an active flag and a list of components.
// Created with GameObject::Create (or from a template), owned by the Runtime, destroyed
// with Destroy / DestroyImmediate. See Component.h for the lifecycle.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quodra {

class Runtime;
class Scene;

class GameObject final : public Object {
public:
    // A new active object under parent, or a root of the scene being built (inside a
    // scene builder) or else of the active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    Scene& GetScene() const { return *m_scene; }
    Runtime& GetRuntime() const { return m_runtime; }
    bool IsBeingDestroyed() const { return m_destroying; }

    // Render layer, 0-31: cameras draw only the layers in their culling mask.
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // First live component of type T (or derived from it) on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
        return out;
    }

    // Searches this object and then its descendants depth first (active ones only
    // unless includeInactive).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform.Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    // Searches this object and then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->Parent())
            if (T* found = t->GetGameObject().GetComponent<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class Runtime;
    friend class Transform;

    GameObject(Runtime& runtime, std::string name, Scene& scene);
    void Attach(std::unique_ptr<Component> component);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : m_transform.Children())
            child->GetGameObject().CollectInChildren(out, includeInactive);
    }

    Runtime& m_runtime;
    std::string m_name;
    Transform m_transform;
    Scene* m_scene;
    std::vector<std::unique_ptr<Component>> m_components;
    std::size_t m_registryIndex = 0;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroying = false;
    bool m_destroyQueued = false;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace quodra
