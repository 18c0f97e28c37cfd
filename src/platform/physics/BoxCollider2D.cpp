/*
 * Works out a box's size, area and world bounds from its own fields, its sprite and its transform
 * as they are at the call, without asking the physics world. Creation takes a unique order number,
 * waking fixes the size, and enabling and disabling enter the collider in its runtime's
 * PhysicsWorld2D and take it out again.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace quodra {
namespace {

// Only compared, never shown: any increasing count gives the same order.
std::atomic<std::uint64_t> g_lastCreationOrder{0};

}  // namespace

BoxCollider2D::BoxCollider2D() : m_creationOrder(++g_lastCreationOrder) {}

Vector2 BoxCollider2D::Size() const { return m_sizeChosen ? m_size : SpriteSize(); }

void BoxCollider2D::SetSize(Vector2 size) {
    m_size = size;
    m_sizeChosen = true;
}

Vector2 BoxCollider2D::SpriteSize() const {
    if (const SpriteRenderer* renderer = GetComponent<SpriteRenderer>())
        if (const auto& sprite = renderer->GetSprite(); sprite && sprite->GetTexture()) return sprite->Size();
    return kDefaultSize;
}

bool BoxCollider2D::HasArea() const {
    const Vector2 size = Size();
    const Vector3 scale = GetTransform().LossyScale();
    const float w = size.x * std::fabs(scale.x);
    const float h = size.y * std::fabs(scale.y);
    // The sizes are tested unscaled as well because fabs hides only a negative scale: mirroring is
    // fine, a negative size is not. A NaN fails every comparison.
    return size.x > 0.0f && size.y > 0.0f && w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h);
}

Bounds2D BoxCollider2D::Bounds() const {
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Vector3 scale = t.LossyScale();
    const Vector2 size = Size();
    const Vector2 center{m_offset.x * scale.x, m_offset.y * scale.y};
    const Vector2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    // The box as the physics places it: scaled about the object's position, then turned.
    const float radians = t.Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector2 mid{origin.x + c * center.x - s * center.y, origin.y + s * center.x + c * center.y};
    // Half extents of the box around the turned one: half sides of 50 and 10 turned by 90 degrees
    // reach 10 across and 50 up.
    const Vector2 reach{std::fabs(c) * half.x + std::fabs(s) * half.y, std::fabs(s) * half.x + std::fabs(c) * half.y};
    return {mid - reach, mid + reach, origin.z};
}

void BoxCollider2D::Awake() {
    if (m_sizeChosen) return;
    m_size = SpriteSize();
    m_sizeChosen = true;
}

void BoxCollider2D::OnEnable() { PhysicsWorld2D::For(GetGameObject().GetRuntime()).Add(*this); }

// Find, not For, so that leaving never installs a world.
void BoxCollider2D::OnDisable() {
    if (PhysicsWorld2D* world = GetGameObject().GetRuntime().Find<PhysicsWorld2D>()) world->Remove(*this);
}

}  // namespace quodra
