/*
 * Turns pointer events and frame time into one position, which SetPosition brings into range and
 * reports. The pointer handlers hold or drag the strip, OnEndDrag starts a coast or a snap, and
 * Update steps that motion and settles a strip left between items. The held pointer, the dragging
 * pointer and m_motion are shared by all of these, so a press or drag stops the motion first, and
 * JumpTo and ScrollTo also let go of the pointers. Handlers of the events run inside these steps
 * and may start another motion, which is why the order of state changes and raises matters.
 */
#include "platform/ui/CarouselScroller.h"

#include "platform/core/FrameTag.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/ui/CarouselLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quodra {
namespace {

// The release speed is the travel over this much real time before the release: one
// frame's move alone is too jittery, and a finger that stopped before lifting must not
// fling the strip.
constexpr double kVelocityWindow = 0.1;

}  // namespace

void CarouselScroller::SetTotalCount(int count) {
    m_count = std::max(count, 0);
    m_selected = m_count < 1 ? 0 : std::clamp(m_selected, 0, m_count - 1);
    // Needs the new m_count, which Normalized reads: without looping, position 4 becomes 2 when
    // the count drops to 3. The selection is adjusted without raising OnSelectionChanged.
    SetPosition(m_position);
}

void CarouselScroller::SetLoop(bool loop) {
    m_loop = loop;
    SetPosition(m_position);
}

void CarouselScroller::JumpTo(int index) {
    LetGo();
    Stop();
    m_selected = IndexOf(float(index));
    // Comes last, so that a motion started by a handler is not stopped again by this call.
    SetPosition(float(m_selected), true);
}

void CarouselScroller::ScrollTo(int index, float duration, Ease ease, std::function<void()> onComplete) {
    // Written as a negation so that a NaN duration jumps too. onComplete runs on this path even
    // when there are no items.
    if (m_count < 1 || !(duration > 0.0f)) {
        JumpTo(index);
        if (onComplete) onComplete();
        return;
    }
    LetGo();
    Stop();
    m_selected = IndexOf(float(index));
    // The target may lie outside the item range: with 5 items, going from position 4 to item 0
    // eases to 5, and SetPosition wraps each step on the way.
    const float target =
        m_loop ? m_position + CarouselLayout::Nearest(float(m_selected) - m_position, m_count) : float(m_selected);
    StartEased(target, duration, ease, std::move(onComplete));
}

void CarouselScroller::OnPointerDown(const PointerEventData& event) { Catch(event.pointerId); }

void CarouselScroller::OnInitializePotentialDrag(const PointerEventData& event) { Catch(event.pointerId); }

void CarouselScroller::OnBeginDrag(const PointerEventData& event) {
    if (!m_draggable || m_dragPointer) return;
    Stop();
    // The travel up to the drag threshold counts, from the press on.
    const double start = m_heldPointer == event.pointerId ? m_pressTime : Time::RealTime();
    m_heldPointer.reset();
    m_dragPointer = event.pointerId;
    m_lastPointer = event.pressPosition;
    m_samples.assign(1, Sample{start, 0.0});
}

void CarouselScroller::OnDrag(const PointerEventData& event) {
    if (m_dragPointer != event.pointerId) return;
    const Vector2 delta = event.position - m_lastPointer;
    m_lastPointer = event.position;
    float target = m_position + ItemsFor(delta);
    // Clamped before the travel is measured, so that pushing against an end builds up no speed.
    // Looping, the target stays unwrapped here, so crossing from the last item to item 0 counts as
    // a small move and not as a leap back.
    if (!m_loop) target = Normalized(target);
    const double travel = m_samples.back().travel + (target - m_position);
    const double now = Time::RealTime();
    // Keep the window and the newest sample before it.
    while (m_samples.size() > 1 && m_samples[1].time <= now - kVelocityWindow) m_samples.erase(m_samples.begin());
    m_samples.push_back({now, travel});
    // Comes after the sample, because the travel is measured from the old position and a handler
    // that calls JumpTo clears the samples.
    SetPosition(target);
}

void CarouselScroller::OnEndDrag(const PointerEventData& event) {
    if (m_dragPointer != event.pointerId) return;
    // Read before LetGo, which clears the samples it is worked out from.
    const float velocity = m_inertia ? ReleaseVelocity() : 0.0f;
    LetGo();
    if (SlowEnoughToSnap(velocity)) {
        Snap();
        return;
    }
    m_motion = Motion::Coast;
    m_velocity = velocity;
    GetGameObject().GetRuntime().KeepAwake();
}

void CarouselScroller::Update() {
    // No handler here is told of a press let go without a drag, so the release is found by
    // polling. Until the held pointer is cleared, the settling below waits.
    if (m_heldPointer && !m_dragPointer) {
        const EventSystem* events = EventSystem::Current();
        if (!events || !events->IsPointerDown(*m_heldPointer)) m_heldPointer.reset();
    }
    const float dt = static_cast<float>(Time::UnscaledDeltaTime());
    if (m_motion == Motion::Coast) {
        StepCoast(dt);
        FrameTag::Note("strip coasting");
    }
    else if (m_motion == Motion::Eased)
        StepEased(dt);
    // Left between items (let go without a drag, or disabled during one): settle.
    if (m_motion == Motion::None && !m_dragPointer && !m_heldPointer && m_count > 0 &&
        m_position != std::round(m_position))
        Snap();
    if (m_motion != Motion::None) GetGameObject().GetRuntime().KeepAwake();
}

// Lets go of the pointers but leaves m_motion alone, so a coast or scroll goes on when Update next
// runs.
void CarouselScroller::OnDisable() { LetGo(); }

void CarouselScroller::Catch(int pointerId) {
    if (!m_draggable || m_dragPointer) return;
    Stop();
    m_heldPointer = pointerId;
    m_pressTime = Time::RealTime();
}

void CarouselScroller::LetGo() {
    m_dragPointer.reset();
    m_heldPointer.reset();
    m_samples.clear();
}

void CarouselScroller::Stop() {
    // A scroll stopped before it arrives never completes.
    m_motion = Motion::None;
    m_velocity = 0.0f;
    m_onComplete = {};
}

void CarouselScroller::Snap() {
    Stop();
    if (m_count < 1) return;
    // Looping, this can be the count itself: with 5 items, 4.7 eases on to 5, while the index
    // reported is 0.
    const float target = std::round(m_position);
    const int index = IndexOf(target);
    const bool changed = index != m_selected;
    m_selected = index;
    StartEased(target, m_snapDuration, m_snapEase, {});
    // Raised after the ease is set up, so that a handler's own JumpTo or ScrollTo replaces the
    // snap instead of being overwritten by it.
    if (changed) OnSelectionChanged.Raise(index);
}

void CarouselScroller::StartEased(float target, float duration, Ease ease, std::function<void()> onComplete) {
    m_motion = Motion::Eased;
    m_from = m_position;
    m_to = target;
    m_elapsed = 0.0f;
    m_duration = duration;
    m_ease = ease;
    m_onComplete = std::move(onComplete);
    // Without a duration above 0 the motion finishes inside this call, as StepEased then takes t
    // as 1.
    if (!(duration > 0.0f))
        StepEased(0.0f);
    else
        GetGameObject().GetRuntime().KeepAwake();
}

void CarouselScroller::StepCoast(float dt) {
    const float rate = std::clamp(m_decelerationRate, 0.0f, 1.0f);
    // The speed decays as rate^t, so the distance is its integral over the frame.
    float distance = 0.0f;
    // The logarithm is 0 at rate 1 and has no finite value at rate 0, so both are kept out of the
    // formula. At rate 0.03, a speed of 2 items per second covers about 0.55 items in one second.
    if (rate >= 1.0f)
        distance = m_velocity * dt;
    else if (rate > 0.0f)
        distance = m_velocity * (std::pow(rate, dt) - 1.0f) / std::log(rate);
    m_velocity *= rate >= 1.0f ? 1.0f : std::pow(rate, dt);
    const float target = m_position + distance;
    // Tested before SetPosition, which clamps the position and would hide that the end was passed.
    const bool atEnd = !m_loop && Normalized(target) != target;
    SetPosition(target);
    if (m_motion != Motion::Coast) return;  // a handler of the change took over
    if (atEnd || SlowEnoughToSnap(m_velocity)) Snap();
}

void CarouselScroller::StepEased(float dt) {
    m_elapsed += dt;
    const float t = m_duration > 0.0f ? std::min(m_elapsed / m_duration, 1.0f) : 1.0f;
    if (t < 1.0f) {
        const float eased = EvaluateEase(m_ease, t, DefaultEaseParameter(m_ease), kDefaultPeriod);
        SetPosition(m_from + (m_to - m_from) * eased);
        return;
    }
    // Done before the last change is raised, so its handlers may start another motion.
    m_motion = Motion::None;
    // Taken out before the raise, because a handler that calls JumpTo or ScrollTo clears or
    // replaces m_onComplete, and this scroll has arrived all the same.
    std::function<void()> done = std::exchange(m_onComplete, {});
    SetPosition(std::round(m_to));  // exactly on the item: the sum that made m_to may be a hair off
    if (done) done();
}

bool CarouselScroller::SlowEnoughToSnap(float velocity) const {
    // Not above it, so that a zero speed ends a coast whatever the setting.
    return !(std::fabs(velocity) > std::max(m_snapVelocity, 0.0f));
}

float CarouselScroller::Normalized(float position) const {
    if (m_count < 1) return 0.0f;
    // A target that is not finite leaves the strip where it is.
    if (!std::isfinite(position)) return m_position;
    if (m_loop) return CarouselLayout::Wrap(position, m_count);
    return std::clamp(position, 0.0f, float(m_count - 1));
}

void CarouselScroller::SetPosition(float position, bool always) {
    position = Normalized(position);
    if (position == m_position && !always) return;
    // Stored before the raise, so handlers that read Position() see the new value.
    m_position = position;
    OnValueChanged.Raise(position);
}

int CarouselScroller::IndexOf(float position) const {
    if (m_count < 1) return 0;
    const int index = static_cast<int>(std::lround(position));
    return m_loop ? CarouselLayout::Wrap(index, m_count) : std::clamp(index, 0, m_count - 1);
}

// Converts a screen movement into items: with a spacing of 600, a drag of 300 local units to the
// left gives 0.5. Mapping the zero point as well and subtracting it removes any fixed offset
// between screen and canvas.
float CarouselScroller::ItemsFor(Vector2 screenDelta) const {
    if (!(m_itemSpacing > 0.0f)) return 0.0f;
    Vector2 local = screenDelta;
    if (const auto* rect = GetComponent<RectTransform>()) {
        if (const auto* canvas = rect->UiRoot().GetComponent<Canvas>())
            local = canvas->ScreenToCanvas(screenDelta) - canvas->ScreenToCanvas({});
        // Only the linear part is applied, since a movement has no origin. A transform without an
        // inverse gives no movement.
        const std::optional<Affine2> toLocal = rect->LocalToCanvas().Inverse();
        local = toLocal ? toLocal->ApplyLinear(local) : Vector2{};
    }
    // A drag to the left brings the next item in.
    return -local.x / m_itemSpacing;
}

float CarouselScroller::ReleaseVelocity() const {
    if (m_samples.empty()) return 0.0f;
    const double now = Time::RealTime();
    // Ends up as the newest sample at least the window old, or the first one if the drag is
    // shorter. Released at 0.2 with travel 0.1 at time 0.05 and 0.4 at 0.12, the speed is 0.3 /
    // 0.15 = 2 items per second. Measuring up to now makes a pause before the release lower it.
    const Sample* from = &m_samples.front();
    for (const Sample& s : m_samples)
        if (s.time <= now - kVelocityWindow) from = &s;
    const double elapsed = now - from->time;
    if (!(elapsed > 0.0)) return 0.0f;
    return static_cast<float>((m_samples.back().travel - from->travel) / elapsed);
}

}  // namespace quodra
