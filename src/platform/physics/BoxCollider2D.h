// A box the 2D physics sees on its object: what the pointer can hit (Physics2DRaycaster)
// or, as a trigger, what reports overlaps to ITrigger2DHandler components.
//
// The box is axis-aligned in its object's space, Offset() from the object's position,
// and the transform places it: world position, rotation about z and scale (scale
// multiplies size and offset). A collider without a Rigidbody2D on its object is a
// static collider; it still follows its transform, so moving it or any of its parents
// moves the box.
//
// Size until the box wakes (at once when added to an active object) is its sprite's:
// the SpriteRenderer's sprite size in world units, or kDefaultSize without a sprite. On
// waking it keeps that size unless one was set before. The offset starts at 0.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/physics/Bounds2D.h"

#include <cstdint>

namespace quodra {

class BoxCollider2D : public Component {
public:
    // Object units (before the transform's scale): an element's default size.
    static constexpr Vector2 kDefaultSize{100.0f, 100.0f};

    BoxCollider2D();

    // Object units. A side at or below 0 (or not finite) leaves a box that touches nothing.
    Vector2 Size() const;
    void SetSize(Vector2 size);
    // Object units, from the object's position to the box's centre.
    Vector2 Offset() const { return m_offset; }
    void SetOffset(Vector2 offset) { m_offset = offset; }

    // A trigger reports overlaps and is never hit by the pointer.
    bool IsTrigger() const { return m_trigger; }
    void SetTrigger(bool trigger) { m_trigger = trigger; }

    // Whether both sides of the box, with its transform's scale, are above 0 and finite.
    bool HasArea() const;
    // The world box around the collider as its transform places it now (rotated boxes
    // give the box around their corners). Taken from the transform, not from the last step.
    Bounds2D Bounds() const;

    // Increases with every collider made: pairs and hits are ordered by it.
    std::uint64_t CreationOrder() const { return m_creationOrder; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 SpriteSize() const;

    std::uint64_t m_creationOrder;
    Vector2 m_size;
    Vector2 m_offset;
    bool m_sizeChosen = false;  // set, or fixed on waking
    bool m_trigger = false;
};

}  // namespace quodra
