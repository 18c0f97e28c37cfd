// The layout rectangle of a UI object, kept next to the object's Transform. Its rect is
// computed from the parent's rect: the anchors (0-1 of the parent rect) make an anchor
// box, the size delta is added to the anchor box's size, and the anchored position moves
// the pivot away from its reference point in the anchor box (the point of the anchor box
// at the pivot's fractions). All in canvas units; the root of a UI tree (the canvas
// object) has the canvas rect.
//
// How it shares the Transform (so that tweens of the Transform move UI elements):
// - The Transform's local position mirrors the pivot's position relative to the parent's
//   pivot. Every layout pass (UiSystem::UpdateLayout, at each Draw and before each
//   pointer frame) writes it, and SetAnchoredPosition writes it at once.
// - Moving the Transform's local position by some amount moves the anchored position by
//   the same amount. So a tween of the local position moves the element; a change of the
//   parent's size keeps the anchored position and moves the Transform instead. A new
//   RectTransform takes the Transform's local x and y as its anchored position.
// - Local rotation and scale turn and scale the element about its pivot when drawn and
//   hit-tested, and carry over to its children, but never change any rect.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/core/Affine2.h"
#include "platform/ui/UiRect.h"

#include <array>

namespace quodra {

class GameObject;

class RectTransform : public Component {
public:
    // The object's RectTransform, added with the defaults below if it has none.
    static RectTransform& Of(GameObject& object);

    // Defaults: anchors and pivot at the centre (0.5, 0.5), size 100 x 100.
    Vector2 AnchorMin() const { return m_anchorMin; }
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 pivot);

    // Canvas units. The pivot's offset from its reference point in the anchor box.
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Canvas units, added to the anchor box's size.
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 sizeDelta);
    // Sets the size delta so that the rect gets this size (canvas units) with the current
    // anchors and the parent's current rect.
    void SetSize(Vector2 size);

    // Offsets of the bottom-left and top-right corners from the anchor box's corners.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 offset);
    void SetOffsetMax(Vector2 offset);
    // Edge insets from the anchor box, measured inwards: the left and bottom insets are
    // the offsets of those edges, the right and top insets the offsets negated, so a
    // larger right inset pulls the right edge further in. Each moves one edge only.
    float LeftInset() const { return OffsetMin().x; }
    float RightInset() const { return -OffsetMax().x; }
    float BottomInset() const { return OffsetMin().y; }
    float TopInset() const { return -OffsetMax().y; }
    void SetLeftInset(float inset);
    void SetRightInset(float inset);
    void SetBottomInset(float inset);
    void SetTopInset(float inset);

    // The rect relative to its own pivot (the pivot is at (0, 0)). Never negative in size:
    // an edge pulled past the opposite one leaves a zero size at the pivot.
    UiRect Rect() const;
    Vector2 Size() const { return Rect().Size(); }
    // The layout rect in canvas space, from the parents' rects (without the Transforms'
    // rotations and scales).
    UiRect CanvasRect() const;
    // The rect this element takes inside a parent rect (canvas space).
    UiRect RectIn(const UiRect& parentRect) const;
    // The pivot's position for that parent rect.
    Vector2 PivotPointIn(const UiRect& parentRect) const;
    // The corners in canvas space with every rotation and scale applied: bottom-left,
    // top-left, top-right, bottom-right.
    std::array<Vector2, 4> CanvasCorners() const;
    // From this element's space (origin at its pivot) to canvas space.
    Affine2 LocalToCanvas() const;

    // A scale about the pivot applied only when drawing, on top of the Transform's. Press
    // feedback uses it so that it never fights a tween of the Transform's scale.
    float DisplayScale() const { return m_displayScale; }
    void SetDisplayScale(float scale);

    // Layout pass: takes any move of the Transform into the anchored position, then
    // writes the Transform's local position for this parent rect and parent pivot point
    // (canvas space). Returns this element's rect in canvas space.
    UiRect ApplyLayout(const UiRect& parentRect, Vector2 parentPivotPoint);

    // The top of this element's UI tree: the nearest root canvas above or at it, or else
    // the top of its hierarchy. Its rect is the canvas rect (the screen in pixels when
    // there is no canvas).
    GameObject& UiRoot() const;
    bool IsUiRoot() const { return &UiRoot() == &GetGameObject(); }

private:
    bool Accept(Vector2 value, const char* field) const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition;
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_writtenLocal;  // the Transform's local x, y as this component last left it
    float m_displayScale = 1.0f;
};

}  // namespace quodra
