/*
 * Turns the hierarchy under each root canvas into rectangles and screen transforms, then uses them
 * to draw and to find what lies under a pointer. One shared tree walk carries position, group
 * state and clip from parent to child; drawing and hit-testing differ in the visitor they hand to
 * it. Draw runs the layout itself before walking, while Raycast runs none and works with what the
 * last one left. Both take the canvases in the same sorted order, so the last hit is also the one
 * drawn on top.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasRaycaster.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quodra {
namespace {

// One element as the walk reaches it: its layout rect and pivot in canvas space, its
// maps to screen pixels (for drawing, with the display scale, and for hits, without),
// and what its canvas groups and masks make of it.
struct Element {
    GameObject* object = nullptr;
    UiRect canvasRect;
    Vector2 pivotPoint;
    // Relative to the pivot, so rotation and scale turn and grow the element around that point.
    UiRect localRect;
    Affine2 drawToScreen;
    Affine2 hitToScreen;
    CanvasGroup::State group;
    // In draw list pixels, y down. No value means unclipped, which differs from an empty
    // rectangle, where nothing shows.
    std::optional<ClipRect> clip;
    float scale = 1.0f;
};

template <class T>
bool HasEnabled(const GameObject& object) {
    for (const T* c : object.GetComponents<T>())
        if (c->Enabled()) return true;
    return false;
}

bool IsEmpty(const std::optional<ClipRect>& clip) { return clip && (clip->width <= 0 || clip->height <= 0); }

// The smallest upright pixel rectangle around the mapped one. All four corners are needed because
// a rotation can make any of them the extreme, and a rotated mask therefore clips to its bounding
// box. Rounding goes outwards: x from 10.2 to 20.5 gives left 10 and width 11.
ClipRect Bounds(const Affine2& toScreen, const UiRect& r) {
    const Vector2 corners[4] = {toScreen.Apply(r.Min()), toScreen.Apply({r.x, r.y + r.height}), toScreen.Apply(r.Max()),
                                toScreen.Apply({r.x + r.width, r.y})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Whole pixels, limited to what an int holds.
    auto px = [](float v) { return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)); };
    const int left = px(std::floor(x0));
    const int top = px(std::floor(y0));
    // The 1e9 limit also keeps right minus left, at most 2e9, within an int.
    return {left, top, std::max(0, px(std::ceil(x1)) - left), std::max(0, px(std::ceil(y1)) - top)};
}

// Spans of 0 to 100 and 80 to 130 give x 80, width 20. Rectangles that don't meet give a size of
// 0, not a negative one.
ClipRect Intersect(const ClipRect& a, const ClipRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Needs localRect, drawToScreen and the inherited clip to be set already. It runs before the
// element is visited, so a mask clips its own graphics as well as its children.
void ApplyMask(Element& e) {
    if (!HasEnabled<RectMask>(*e.object)) return;
    const ClipRect own = Bounds(e.drawToScreen, e.localRect);
    e.clip = e.clip ? Intersect(*e.clip, own) : own;
}

// Visits the tree in drawing order; visit returns whether to go into the children.
template <class Visit>
void WalkTree(const Element& e, Visit& visit) {
    if (!visit(e)) return;
    // Held by value, so a change to the child list during a visit can't invalidate this loop's
    // iterators.
    const std::vector<Transform*> children = e.object->GetTransform().Children();
    for (Transform* childTransform : children) {
        GameObject& child = childTransform->GetGameObject();
        if (!child.IsAlive() || !child.ActiveSelf()) continue;
        RectTransform& rt = RectTransform::Of(child);
        Element c;
        c.object = &child;
        c.canvasRect = rt.RectIn(e.canvasRect);
        c.pivotPoint = rt.PivotPointIn(e.canvasRect);
        // With a canvas x of 100, a width of 40 and the pivot at 120, the local x runs from -20 to
        // 20.
        c.localRect = {c.canvasRect.x - c.pivotPoint.x, c.canvasRect.y - c.pivotPoint.y, c.canvasRect.width,
                       c.canvasRect.height};
        const Transform& t = child.GetTransform();
        // Applied right to left: scale, rotate, then move from the parent's pivot to this one,
        // since each local space has its origin at its pivot.
        const Affine2 local = Affine2::Translation(c.pivotPoint - e.pivotPoint) *
                               Affine2::Rotation(t.LocalRotation()) * Affine2::Scale(t.LocalScale().XY());
        c.hitToScreen = e.hitToScreen * local;
        // Children inherit this map, so display scales multiply down the tree, while hit areas
        // keep their size.
        c.drawToScreen = e.drawToScreen * local * Affine2::Scale({rt.DisplayScale(), rt.DisplayScale()});
        c.group = e.group;
        for (const CanvasGroup* g : child.GetComponents<CanvasGroup>()) c.group = c.group.With(*g);
        c.clip = e.clip;
        c.scale = e.scale;
        ApplyMask(c);
        WalkTree(c, visit);
    }
}

template <class Visit>
void WalkCanvas(Canvas& canvas, Visit& visit) {
    GameObject& root = canvas.GetGameObject();
    Element e;
    e.object = &root;
    e.scale = canvas.ScaleFactor();
    e.canvasRect = canvas.Rect();
    e.pivotPoint = e.canvasRect.PointAt(RectTransform::Of(root).Pivot());
    // Relies on the canvas rectangle starting at (0, 0).
    e.localRect = {-e.pivotPoint.x, -e.pivotPoint.y, e.canvasRect.width, e.canvasRect.height};
    // Canvas units (y up) to the draw list's pixels (y down from the top).
    const Affine2 canvasToScreen{e.scale, 0.0f, 0.0f, -e.scale, 0.0f, static_cast<float>(Screen::Height())};
    // At scale 2 on a screen 1080 high, canvas point (100, 50) lands on pixel (200, 980). The
    // root's own rotation and scales are not applied.
    e.hitToScreen = canvasToScreen * Affine2::Translation(e.pivotPoint);
    e.drawToScreen = e.hitToScreen;
    e.group = CanvasGroup::StateOf(root);
    ApplyMask(e);
    WalkTree(e, visit);
}

// Works from the top down, because a child's rectangle is derived from its parent's finished one.
// The grid arranges its cells before the loop lays them out.
void LayoutChildren(GameObject& object, const UiRect& rect, Vector2 pivotPoint) {
    if (GridLayoutGroup* grid = object.GetComponent<GridLayoutGroup>(); grid && grid->Enabled())
        grid->ArrangeIn(rect.Size());
    const std::vector<Transform*> children = object.GetTransform().Children();
    for (Transform* childTransform : children) {
        GameObject& child = childTransform->GetGameObject();
        if (!child.IsAlive() || !child.ActiveSelf()) continue;
        RectTransform& rt = RectTransform::Of(child);
        const UiRect childRect = rt.ApplyLayout(rect, pivotPoint);
        LayoutChildren(child, childRect, rt.PivotPointIn(rect));
    }
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime, PointerFeed feed)
    : m_runtime(runtime), m_feed(std::move(feed)), m_events(std::make_unique<EventSystem>()) {
    m_events->AddRaycaster(std::make_shared<CanvasRaycaster>(*this));
    // Tests the member, as the parameter has been moved from.
    if (m_feed)
        m_runtime.AddSystem(
            FramePhase::Input,
            [this] {
                const std::vector<PointerState> pointers = m_feed();
                m_events->Process(pointers);
            },
            this);
}

// Defined here, where EventSystem is a complete type, as its unique_ptr requires.
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    const Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Find<UiSystem>() : nullptr;
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> canvases = m_runtime.FindObjectsOfType<Canvas>();
    // Nested canvases are reached as ordinary elements in their root's walk.
    std::erase_if(canvases, [](const Canvas* c) { return !c->IsRoot(); });
    // Stable, so canvases of equal order keep the order in which the runtime lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return canvases;
}

void UiSystem::UpdateLayout() {
    for (Canvas* canvas : Canvases()) {
        GameObject& root = canvas->GetGameObject();
        const UiRect rect = canvas->Rect();
        LayoutChildren(root, rect, rect.PointAt(RectTransform::Of(root).Pivot()));
    }
}

void UiSystem::Draw(DrawList& list) {
    UpdateLayout();
    const std::optional<ClipRect> previousClip = list.Clip();
    auto visit = [&list](const Element& e) {
        // Nothing below a fully transparent group or an empty mask can show.
        if (e.group.alpha <= 0.0f || IsEmpty(e.clip)) return false;
        for (Graphic* graphic : e.object->GetComponents<Graphic>()) {
            if (!graphic->Enabled()) continue;
            // Set for each graphic, so a clip left by an earlier one doesn't carry over.
            list.SetClip(e.clip);
            graphic->Draw(list, {e.drawToScreen, e.localRect, e.group.alpha, e.scale});
        }
        return true;
    };
    for (Canvas* canvas : Canvases()) WalkCanvas(*canvas, visit);
    list.SetClip(previousClip);
}

// Walks everything without stopping at the first hit. Alpha plays no part, so a transparent
// element can still be hit.
UiSystem::Hit UiSystem::Raycast(Vector2 screenPosition) {
    // Flips to y down, as the clips and maps use: y 100 on a height of 1080 becomes 980.
    const Vector2 point{screenPosition.x, static_cast<float>(Screen::Height()) - screenPosition.y};
    Hit best;
    auto visit = [&](const Element& e) {
        if (!e.group.blocksRaycasts) return false;
        if (e.clip) {
            const ClipRect& c = *e.clip;
            // Masks only narrow further down, so nothing below can be hit either.
            if (point.x < static_cast<float>(c.x) || point.x >= static_cast<float>(c.x + c.width) ||
                point.y < static_cast<float>(c.y) || point.y >= static_cast<float>(c.y + c.height))
                return false;
        }
        for (const Graphic* graphic : e.object->GetComponents<Graphic>()) {
            if (!graphic->Enabled() || !graphic->RaycastTarget()) continue;
            // Has no value when the map can't be inverted, as with a scale of 0; such an element
            // is never hit.
            const std::optional<Affine2> toLocal = e.hitToScreen.Inverse();
            if (toLocal && e.localRect.Contains(toLocal->Apply(point))) {
                // Later elements draw over earlier ones: the last hit is the topmost.
                best = {e.object, e.group.interactable};
                break;
            }
        }
        return true;
    };
    for (Canvas* canvas : Canvases()) WalkCanvas(*canvas, visit);
    return best;
}

}  // namespace quodra
