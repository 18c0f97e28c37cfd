/*
 * Turns the pointer states of a frame into calls on handler components. Process matches each state
 * to a stored Pointer by id, raycasts when that pointer is down or going down, then runs Press,
 * Move and Release in that order, so one pass can carry a whole tap. Press picks the objects that
 * will get the later events and keeps them in the Pointer; Move and Release work from those, and
 * use the new hit just to fill the event and to judge a click. Targets are held as Refs and
 * resolved again before each call, because an earlier handler may have destroyed them.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IInitializePotentialDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

// A handler counts only while its component is alive, active and enabled, so FindHandler walks
// past an object whose handler is disabled and tries its parents.
template <class Handler>
bool Handles(const GameObject& object) {
    for (const auto& c : object.Components())
        if (c->IsAlive() && c->IsActiveAndEnabled() && dynamic_cast<const Handler*>(c.get())) return true;
    return false;
}

// The nearest object at or above `from` with an active handler of this kind.
template <class Handler>
GameObject* FindHandler(GameObject* from) {
    // A null start skips the loop and gives null, which is how a press over nothing ends up
    // without targets.
    for (GameObject* object = from; object;
         object = object->GetTransform().Parent() ? &object->GetTransform().Parent()->GetGameObject() : nullptr)
        if (Handles<Handler>(*object)) return object;
    return nullptr;
}

// Calls every active handler of this kind on the object; handlers may destroy anything.
template <class Handler, class Call>
void Execute(const Ref<GameObject>& target, Call call) {
    GameObject* object = target.Get();
    if (!object || !object->ActiveInHierarchy()) return;
    // The pointers are copied first because a handler may add or remove components, which would
    // upset a loop over Components() itself. Each one is tested again right before its call, so a
    // handler disabled by an earlier one is skipped.
    std::vector<Component*> components;
    for (const auto& c : object->Components()) components.push_back(c.get());
    for (Component* c : components) {
        if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<Handler*>(c)) call(*handler);
    }
}

}  // namespace

EventSystem* EventSystem::Current() {
    UiSystem* ui = UiSystem::Current();
    return ui ? &ui->Events() : nullptr;
}

Raycaster& EventSystem::AddRaycaster(std::shared_ptr<Raycaster> raycaster) {
    m_raycasters.push_back(std::move(raycaster));
    return *m_raycasters.back();
}

void EventSystem::RemoveRaycaster(const Raycaster& raycaster) {
    // Matches by address, so a raycaster that was added twice loses both entries.
    std::erase_if(m_raycasters, [&raycaster](const std::shared_ptr<Raycaster>& r) { return r.get() == &raycaster; });
}

// Takes the list as a parameter so that Process can ask its snapshot while the public overload
// asks the current list.
EventSystem::Hit EventSystem::Raycast(const std::vector<std::shared_ptr<Raycaster>>& raycasters,
                                      Vector2 screenPosition) {
    for (const std::shared_ptr<Raycaster>& raycaster : raycasters)
        if (const Raycaster::Hit hit = raycaster->Raycast(screenPosition))
            return {hit.object, hit.interactable, raycaster->IsUi()};
    return {};
}

EventSystem::Hit EventSystem::Raycast(Vector2 screenPosition) const { return Raycast(m_raycasters, screenPosition); }

void EventSystem::SetDragThreshold(float pixels) {
    // Written as a negated comparison so that NaN is refused too. 0 is accepted and starts a drag
    // in the frame of the press, since a distance of 0 is not below it.
    if (!(pixels >= 0.0f) || !std::isfinite(pixels)) {
        Log::Warning("EventSystem: drag threshold " + NumberText(pixels) + " is not 0 or more; ignored");
        return;
    }
    m_dragThreshold = pixels;
}

EventSystem::Pointer& EventSystem::Track(const PointerState& state) {
    for (Pointer& p : m_pointers)
        if (p.id == state.id) return p;
    Pointer p;
    p.id = state.id;
    // Starting at the reported position makes the first delta of a new pointer zero.
    p.position = state.position;
    // This may move the stored pointers, so a reference from Track holds only until the next Track
    // call.
    m_pointers.push_back(p);
    return m_pointers.back();
}

const EventSystem::Pointer* EventSystem::Find(int id) const {
    for (const Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void EventSystem::Process(std::span<const PointerState> pointers) {
    // Press, Move and Release hold a reference into m_pointers while handlers run; a nested call
    // could add or erase entries and leave it dangling.
    if (m_processing) {
        Log::Warning("EventSystem: Process called from inside a pointer handler; ignored");
        return;
    }
    m_processing = true;
    // A snapshot: a handler may add or remove raycasters (and so free one).
    const std::vector<std::shared_ptr<Raycaster>> raycasters = m_raycasters;
    for (const std::shared_ptr<Raycaster>& raycaster : raycasters) raycaster->BeginFrame();
    for (Pointer& p : m_pointers) p.seen = false;
    for (const PointerState& state : pointers) {
        // Must be asked before Track, which adds the pointer and would make it known.
        const bool known = Find(state.id) != nullptr;
        Pointer& p = Track(state);
        if (p.seen) continue;  // the same pointer twice in a frame: the first counts
        p.seen = true;
        // Taken before the stored position is overwritten: from (10, 5) to (14, 5) gives (4, 0).
        const Vector2 delta = state.position - p.position;
        p.position = state.position;
        // A finger that comes and goes within one frame is reported only as ended: a tap.
        const bool tapped = !known && state.released && !state.pressed;
        // A press reported for a pointer that is already down does not start a second one, so the
        // targets of the first press stay.
        const bool pressing = (state.pressed || tapped) && !p.down;
        // Only a pointer that is or goes down needs to know what it is over.
        const Hit hit = pressing || p.down ? Raycast(raycasters, state.position) : Hit{};
        // A non-interactable hit becomes a null target: the pointer still goes down, but no
        // handler is found for it.
        GameObject* target = hit.interactable ? hit.object : nullptr;
        if (pressing) Press(p, target);
        if (p.down) Move(p, delta, target);
        // An end without a plain release, such as held turning false, counts as canceled: the up
        // and the end of a drag are still sent, the click is not.
        if (p.down && (state.released || state.canceled || !state.held))
            Release(p, target, state.canceled || !state.released);
    }
    // Pointers that vanished while down are released before the erase below drops them, so their
    // targets still get the closing events.
    for (Pointer& p : m_pointers)
        if (!p.seen && p.down) Release(p, nullptr, true);
    std::erase_if(m_pointers, [](const Pointer& p) { return !p.seen; });
    // Set after the handlers have run, so a handler that asks about the primary pointer gets the
    // previous frame's id.
    m_hasPrimary = !pointers.empty();
    if (m_hasPrimary) m_primaryId = pointers.front().id;
    m_processing = false;
}

void EventSystem::Press(Pointer& p, GameObject* hit) {
    p.down = true;
    p.dragging = false;
    p.clickEligible = true;
    p.pressPosition = p.position;
    // All targets are looked up before any handler runs, so a down handler that changes the
    // hierarchy cannot change who gets the up, click or drag.
    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    p.upTarget = FindHandler<IPointerUpHandler>(hit);
    p.clickTarget = FindHandler<IPointerClickHandler>(hit);
    p.dragTarget = FindHandler<IDragHandler>(hit);
    // The first found of down, click and up stands for the press. For a button with just a click
    // handler inside a scroll view this is the button, while dragTarget is the scroll view, and
    // Move compares the two.
    p.pressTarget = down ? down : p.clickTarget ? p.clickTarget.Get() : p.upTarget.Get();
    const PointerEventData event{p.id, p.position, {}, p.pressPosition, hit, false};
    const Ref<GameObject> downTarget = down;
    const Ref<GameObject> dragTarget = p.dragTarget;
    Execute<IPointerDownHandler>(downTarget, [&event](IPointerDownHandler& h) { h.OnPointerDown(event); });
    Execute<IInitializePotentialDragHandler>(
        dragTarget, [&event](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(event); });
}

void EventSystem::Move(Pointer& p, Vector2 delta, GameObject* hit) {
    if (!p.dragging) {
        // With the default threshold of 10, a press at (100, 100) becomes a drag at (106, 108),
        // exactly 10 pixels away.
        if (!p.dragTarget || Vector2::Distance(p.position, p.pressPosition) < m_dragThreshold) return;
        p.dragging = true;
        const Ref<GameObject> dragTarget = p.dragTarget;
        // The targets are cleared before the up is sent, so Release does not send a second one.
        // When one object takes both press and drag this is skipped, and a click can still follow
        // the drag.
        if (p.pressTarget && p.pressTarget != dragTarget) {
            const PointerEventData up{p.id, p.position, delta, p.pressPosition, hit, true};
            const Ref<GameObject> upTarget = p.upTarget;
            p.clickEligible = false;
            p.upTarget.Reset();
            p.pressTarget.Reset();
            Execute<IPointerUpHandler>(upTarget, [&up](IPointerUpHandler& h) { h.OnPointerUp(up); });
        }
        // Begin and the first drag share this event, whose delta is the movement of this frame and
        // not the whole way from the press.
        const PointerEventData begin{p.id, p.position, delta, p.pressPosition, hit, true};
        Execute<IBeginDragHandler>(dragTarget, [&begin](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
        Execute<IDragHandler>(dragTarget, [&begin](IDragHandler& h) { h.OnDrag(begin); });
        return;
    }
    if (delta.x == 0.0f && delta.y == 0.0f) return;
    const PointerEventData event{p.id, p.position, delta, p.pressPosition, hit, true};
    const Ref<GameObject> dragTarget = p.dragTarget;
    Execute<IDragHandler>(dragTarget, [&event](IDragHandler& h) { h.OnDrag(event); });
}

void EventSystem::Release(Pointer& p, GameObject* hit, bool canceled) {
    // Take everything out first: handlers may start a new press of this pointer.
    const PointerEventData event{p.id, p.position, {}, p.pressPosition, hit, p.dragging};
    const Ref<GameObject> upTarget = p.upTarget;
    const Ref<GameObject> clickTarget = p.clickEligible && !canceled ? p.clickTarget : Ref<GameObject>();
    const Ref<GameObject> endTarget = p.dragging ? p.dragTarget : Ref<GameObject>();
    p.down = false;
    p.dragging = false;
    p.clickEligible = false;
    p.pressTarget.Reset();
    p.upTarget.Reset();
    p.clickTarget.Reset();
    p.dragTarget.Reset();

    Execute<IPointerUpHandler>(upTarget, [&event](IPointerUpHandler& h) { h.OnPointerUp(event); });
    // The click handler is searched again from the object under the pointer now. Going down on a
    // button's label and up on its icon still clicks, as both searches climb to the same button.
    if (clickTarget && FindHandler<IPointerClickHandler>(hit) == clickTarget.Get())
        Execute<IPointerClickHandler>(clickTarget, [&event](IPointerClickHandler& h) { h.OnPointerClick(event); });
    Execute<IEndDragHandler>(endTarget, [&event](IEndDragHandler& h) { h.OnEndDrag(event); });
}

bool EventSystem::IsPointerOverUI() const { return m_hasPrimary && IsPointerOverUI(m_primaryId); }

bool EventSystem::IsTouchingUI() const {
    if (IsPointerOverUI()) return true;
    const std::vector<Touch>& touches = Input::Touches();
    // A touch counts only if its finger id was among the pointers of the last Process; otherwise
    // Find gives null and the answer is false.
    return !touches.empty() && IsPointerOverUI(touches.front().fingerId);
}

bool EventSystem::IsPointerDown(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p && p->down;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    const Pointer* p = Find(pointerId);
    if (!p) return false;
    // Casts anew at the stored position, so the answer follows the UI as it is now. World
    // raycasters are skipped, so one added earlier cannot hide a UI element here.
    for (const std::shared_ptr<Raycaster>& raycaster : m_raycasters)
        if (raycaster->IsUi() && raycaster->Raycast(p->position)) return true;
    return false;
}

}  // namespace quodra
