/*
 * Converts points between a transform's local space and the world by recursing through its
 * parents, and edits the order of siblings. Only local values are stored, so moving a parent needs
 * no update of its children; world setters turn their argument into a local value first. Child
 * order lives in the parent's list, or in the scene's root list when there is no parent.
 * Re-parenting is handed to the Runtime.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra {
namespace {

// Turns v about z and leaves z as it was: (1, 0) at 90 degrees becomes (0, 1), within float
// rounding. Zero degrees returns v exactly, without trigonometry.
Vector3 Rotate(Vector3 v, float degrees) {
    if (degrees == 0.0f) return v;
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// An axis scaled to 0 cannot be inverted; answering 0 keeps infinities and NaN out of
// InverseTransformPoint.
float Divide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move, then the same in the parent. With scale 2, rotation 90 and
    // position (10, 0), local (1, 0) goes to (2, 0), (0, 2) and finally (10, 2).
    const Vector3 scaled{local.x * m_localScale.x, local.y * m_localScale.y, local.z * m_localScale.z};
    const Vector3 inParent = Rotate(scaled, m_localRotation) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in the opposite order: the outermost parent first, then this
    // transform's position, rotation and scale.
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = Rotate(inParent - m_localPosition, -m_localRotation);
    return {Divide(unrotated.x, m_localScale.x), Divide(unrotated.y, m_localScale.y),
            Divide(unrotated.z, m_localScale.z)};
}

Vector3 Transform::Position() const {
    // The local position is already in the parent's space, so this transform's own rotation and
    // scale play no part.
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

// A plain sum that is not wrapped: 350 under a parent at 20 gives 370.
float Transform::Rotation() const { return m_localRotation + (m_parent ? m_parent->Rotation() : 0.0f); }

void Transform::SetRotation(float worldDegrees) {
    m_localRotation = worldDegrees - (m_parent ? m_parent->Rotation() : 0.0f);
}

Vector3 Transform::LossyScale() const {
    if (!m_parent) return m_localScale;
    const Vector3 p = m_parent->LossyScale();
    return {p.x * m_localScale.x, p.y * m_localScale.y, p.z * m_localScale.z};
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    m_owner.GetRuntime().SetParent(m_owner, parent, worldPositionStays);
}

Transform* Transform::GetChild(int index) const {
    // An index out of range answers null, so callers must test the result.
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : m_children)
        if (child->m_owner.Name() == name) return child;
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = m_parent; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (m_parent) {
        const auto& list = m_parent->m_children;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    const auto& roots = m_owner.GetScene().RootObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), &m_owner) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the erase, so index is the final place: in A, B, C, moving A to 2 leaves
        // B, C, and A goes in at the end. SetAsLastSibling relies on this, since it passes the
        // full count, one more than the last valid place.
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    if (m_parent)
        move(m_parent->m_children, this);
    else
        move(m_owner.m_scene->m_roots, &m_owner);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(m_parent ? m_parent->ChildCount() : static_cast<int>(m_owner.GetScene().RootObjects().size()));
}

std::shared_ptr<const ObjectLife> LifeOf(const Transform& transform) { return transform.GetGameObject().Life(); }

}  // namespace quodra
