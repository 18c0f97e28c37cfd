// Position, rotation about z and scale of a GameObject, and its place in the hierarchy.
// Local values are relative to the parent; world values are derived on demand.
// Rotation is in degrees, counter-clockwise; positions in world units.
#pragma once

#include "platform/core/Vector.h"

#include <string_view>
#include <vector>

namespace quodra {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return m_owner; }

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 position) { m_localPosition = position; }
    float LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(float degrees) { m_localRotation = degrees; }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 scale) { m_localScale = scale; }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    // Product of the scales up the hierarchy (exact unless a parent is rotated and
    // scaled unevenly, as for any 2D engine without skew).
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // --- hierarchy ---
    Transform* Parent() const { return m_parent; }
    Transform& Root();
    // Re-parents (null: becomes a root of its scene). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local ones are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_children; }
    // First direct child with this name, or null.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

private:
    friend class GameObject;
    friend class Runtime;

    GameObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vector3 m_localPosition;
    float m_localRotation = 0.0f;
    Vector3 m_localScale = Vector3::One();
};

}  // namespace quodra
