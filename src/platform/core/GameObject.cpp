/*
 * Keeps the object's own active flag and component list up to date and passes creation, activation
 * changes and component registration on to the Runtime.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Runtime.h"

namespace quodra {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Runtime::Current().CreateObject(std::move(name), parent);
}

GameObject::GameObject(Runtime& runtime, std::string name, Scene& scene)
    : m_runtime(runtime), m_name(std::move(name)), m_transform(*this), m_scene(&scene) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_runtime.SyncObject(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The back pointer and the list entry are set before registration, so the Runtime receives a
    // component that already has its object.
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    m_runtime.RegisterComponent(c);
}

}  // namespace quodra
