/*
 * Computes where a UI object sits from its anchors, pivot, anchored position and size delta. Place
 * does the arithmetic for one level, and NodeOf repeats it from the UI root down to the object;
 * the canvas getters run that walk again on each call. SetAnchoredPosition and ApplyLayout also
 * write the result to the Transform and remember it in m_writtenLocal. A later difference between
 * the two is a move made through the Transform and counts towards the anchored position.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/NumberText.h"

#include <cmath>
#include <string>

namespace quodra {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

struct Placement {
    UiRect rect;
    Vector2 pivotPoint;
};

struct LayoutValues {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
};

// Along x, with a parent from 0 to 800, anchors 0 and 1, pivot 0.5, position 10 and size delta
// -100, the box is 800 wide and the pivot point is 400 + 10 = 410. The size is 700, so the rect
// runs from 60 to 760.
Placement Place(const LayoutValues& v, const UiRect& parent) {
    const Vector2 boxMin = parent.Min() + Mul(v.anchorMin, parent.Size());
    const Vector2 boxMax = parent.Min() + Mul(v.anchorMax, parent.Size());
    const Vector2 box = boxMax - boxMin;
    const Vector2 reference = boxMin + Mul(box, v.pivot);
    const Vector2 pivotPoint = reference + v.anchoredPosition;
    Vector2 size = box + v.sizeDelta;
    UiRect rect{pivotPoint.x - v.pivot.x * size.x, pivotPoint.y - v.pivot.y * size.y, size.x, size.y};
    // A negative size collapses to zero at the pivot point. The negated test catches NaN too.
    if (!(size.x >= 0.0f)) {
        rect.x = pivotPoint.x;
        rect.width = 0.0f;
    }
    if (!(size.y >= 0.0f)) {
        rect.y = pivotPoint.y;
        rect.height = 0.0f;
    }
    return {rect, pivotPoint};
}

UiRect RootRectOf(const GameObject& root) {
    if (const Canvas* canvas = root.GetComponent<Canvas>()) return canvas->Rect();
    return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

LayoutValues ValuesOf(const GameObject& object, const RectTransform* rt) {
    LayoutValues v;
    if (rt) {
        v = {rt->AnchorMin(), rt->AnchorMax(), rt->Pivot(), rt->AnchoredPosition(), rt->SizeDelta()};
    } else {
        // As a RectTransform added now would be: the local position is its anchored position.
        v.anchoredPosition = object.GetTransform().LocalPosition().XY();
    }
    return v;
}

// Where an object sits in canvas space, with the map from its own space to the canvas.
struct Node {
    UiRect rect;
    Vector2 pivotPoint;
    Affine2 toCanvas;
};

// Recurses through the parents, so uiRoot must be the object itself or one of its ancestors; the
// parent is used without a null check.
Node NodeOf(const GameObject& object, const GameObject& uiRoot) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    const LayoutValues values = ValuesOf(object, rt);
    // The root takes its rect from the canvas or screen. Of its own values only the pivot matters
    // here, and its rotation and scale stay out of the map.
    if (&object == &uiRoot) {
        const UiRect rect = RootRectOf(object);
        const Vector2 pivotPoint = rect.PointAt(values.pivot);
        return {rect, pivotPoint, Affine2::Translation(pivotPoint)};
    }
    const Node parent = NodeOf(object.GetTransform().Parent()->GetGameObject(), uiRoot);
    const Placement placement = Place(values, parent.rect);
    const Transform& t = object.GetTransform();
    // Scale and rotation act about the object's own pivot, then the result moves by the offset
    // between the two pivots. They affect only toCanvas; the rects are laid out as if nothing were
    // turned or scaled.
    const Affine2 local = Affine2::Translation(placement.pivotPoint - parent.pivotPoint) *
                           Affine2::Rotation(t.LocalRotation()) * Affine2::Scale(t.LocalScale().XY());
    return {placement.rect, placement.pivotPoint, parent.toCanvas * local};
}

}  // namespace

RectTransform& RectTransform::Of(GameObject& object) {
    if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

// On false the setters return or skip the write, so the old value stays.
bool RectTransform::Accept(Vector2 value, const char* field) const {
    if (std::isfinite(value.x) && std::isfinite(value.y)) return true;
    Log::Warning("RectTransform of '" + Name() + "': " + field + " (" + NumberText(value.x) + ", " +
                 NumberText(value.y) + ") is not a finite value; ignored");
    return false;
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    if (Accept(anchor, "anchor min")) m_anchorMin = anchor;
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    if (Accept(anchor, "anchor max")) m_anchorMax = anchor;
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void RectTransform::SetPivot(Vector2 pivot) {
    if (Accept(pivot, "pivot")) m_pivot = pivot;
}

// With a stored position of 10, a written local of 50 and a Transform now at 65, the result is 25.
Vector2 RectTransform::AnchoredPosition() const {
    return m_anchoredPosition + (GetTransform().LocalPosition().XY() - m_writtenLocal);
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    if (!Accept(position, "anchored position")) return;
    Transform& t = GetTransform();
    const Vector3 local = t.LocalPosition();
    // Shifts by the difference, so no parent rect is needed. This must come before
    // m_anchoredPosition changes, since AnchoredPosition() reads it.
    const Vector2 moved = local.XY() + (position - AnchoredPosition());
    m_anchoredPosition = position;
    t.SetLocalPosition({moved.x, moved.y, local.z});
    m_writtenLocal = moved;
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    if (Accept(sizeDelta, "size delta")) m_sizeDelta = sizeDelta;
}

void RectTransform::SetSize(Vector2 size) {
    if (!Accept(size, "size")) return;
    UiRect parent = RootRectOf(UiRoot());
    if (!IsUiRoot()) {
        const GameObject& parentObject = GetTransform().Parent()->GetGameObject();
        parent = NodeOf(parentObject, UiRoot()).rect;
    }
    // The anchors already supply part of the size: in a parent 800 wide with anchors 0.25 and
    // 0.75, a size of 300 gives a delta of -100. Only the delta is stored, so the size follows the
    // parent if that is resized later.
    m_sizeDelta = size - Mul(m_anchorMax - m_anchorMin, parent.Size());
}

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Mul(m_sizeDelta, m_pivot); }

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Mul(m_sizeDelta, Vector2{1.0f, 1.0f} - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    if (!Accept(offset, "offset min")) return;
    // The bottom-left corner moves; the top-right one stays.
    const Vector2 delta = offset - OffsetMin();
    // With pivot 0.5, raising the offset by 20 takes 20 off the size and moves the position by 10,
    // which leaves the opposite corner in place.
    m_sizeDelta -= delta;
    SetAnchoredPosition(AnchoredPosition() + Mul(delta, Vector2{1.0f, 1.0f} - m_pivot));
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    if (!Accept(offset, "offset max")) return;
    const Vector2 delta = offset - OffsetMax();
    // The mirror case: the size grows by the delta and the position moves by the pivot's share, so
    // the bottom-left corner stays.
    m_sizeDelta += delta;
    SetAnchoredPosition(AnchoredPosition() + Mul(delta, m_pivot));
}

// Insets count inwards from the anchors, so right and top are negated. The other axis is passed
// back unchanged.
void RectTransform::SetLeftInset(float inset) { SetOffsetMin({inset, OffsetMin().y}); }
void RectTransform::SetRightInset(float inset) { SetOffsetMax({-inset, OffsetMax().y}); }
void RectTransform::SetBottomInset(float inset) { SetOffsetMin({OffsetMin().x, inset}); }
void RectTransform::SetTopInset(float inset) { SetOffsetMax({OffsetMax().x, -inset}); }

UiRect RectTransform::Rect() const {
    const UiRect r = CanvasRect();
    const Node node = NodeOf(GetGameObject(), UiRoot());
    // Moves the rect so that the pivot is at (0, 0), the space LocalToCanvas maps from.
    return {r.x - node.pivotPoint.x, r.y - node.pivotPoint.y, r.width, r.height};
}

UiRect RectTransform::CanvasRect() const { return NodeOf(GetGameObject(), UiRoot()).rect; }

UiRect RectTransform::RectIn(const UiRect& parentRect) const {
    return Place(ValuesOf(GetGameObject(), this), parentRect).rect;
}

Vector2 RectTransform::PivotPointIn(const UiRect& parentRect) const {
    return Place(ValuesOf(GetGameObject(), this), parentRect).pivotPoint;
}

std::array<Vector2, 4> RectTransform::CanvasCorners() const {
    const Affine2 toCanvas = LocalToCanvas();
    const UiRect r = Rect();
    // The order is bottom-left, top-left, top-right, bottom-right.
    return {toCanvas.Apply(r.Min()), toCanvas.Apply({r.x, r.y + r.height}), toCanvas.Apply(r.Max()),
            toCanvas.Apply({r.x + r.width, r.y})};
}

Affine2 RectTransform::LocalToCanvas() const { return NodeOf(GetGameObject(), UiRoot()).toCanvas; }

void RectTransform::SetDisplayScale(float scale) {
    // Zero is accepted; NaN fails the negated comparison.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Log::Warning("RectTransform of '" + Name() + "': display scale " + NumberText(scale) +
                     " is not a finite value of 0 or more; ignored");
        return;
    }
    m_displayScale = scale;
}

UiRect RectTransform::ApplyLayout(const UiRect& parentRect, Vector2 parentPivotPoint) {
    // Takes in moves made through the Transform before the layout writes it. The position must be
    // read before m_writtenLocal is updated, or such a move would be lost.
    m_anchoredPosition = AnchoredPosition();
    m_writtenLocal = GetTransform().LocalPosition().XY();
    const Placement placement = Place(ValuesOf(GetGameObject(), this), parentRect);
    Transform& t = GetTransform();
    const Vector2 local = placement.pivotPoint - parentPivotPoint;
    t.SetLocalPosition({local.x, local.y, t.LocalPosition().z});
    // Recorded so that the layout's own move is not taken for a change of the anchored position.
    m_writtenLocal = local;
    return placement.rect;
}

// Climbs to the nearest object with a root canvas, passing canvases that are not roots; if there
// is none, the topmost ancestor serves.
GameObject& RectTransform::UiRoot() const {
    GameObject* top = &GetGameObject();
    for (Transform* t = &GetTransform(); t; t = t->Parent()) {
        GameObject& object = t->GetGameObject();
        top = &object;
        if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRoot()) return object;
    }
    return *top;
}

}  // namespace quodra
