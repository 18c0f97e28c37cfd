// A template (prefab): a named factory that builds an object tree. "A copy of a
// template" is Instantiate: the factory runs and the new root is placed under parent
// with the local position, rotation and scale the factory gave it.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace quodra {

class GameObject;
class Transform;

class Template {
public:
    // Builds the tree under parent (null: a root of the active scene) and returns its root.
    using Factory = std::function<GameObject*(Transform* parent)>;

    Template() = default;
    Template(std::string name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}

    const std::string& Name() const { return m_name; }
    explicit operator bool() const { return static_cast<bool>(m_factory); }

    // Null when the template is empty.
    GameObject* Instantiate(Transform* parent = nullptr) const { return m_factory ? m_factory(parent) : nullptr; }

private:
    std::string m_name;
    Factory m_factory;
};

}  // namespace quodra
