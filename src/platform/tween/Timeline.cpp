/*
 * Gives a timeline a chainable building interface over a shared TimelineTween node. The adding
 * methods choose a start time and pass the work to the node, while the setters forward to Tween.
 * Copies of a handle share the node, and without one the adding methods do nothing.
 */
#include "platform/tween/Timeline.h"

#include "platform/tween/TimelineTween.h"

#include <utility>

namespace quodra {

Timeline::Timeline(const std::shared_ptr<TimelineTween>& node) : Tween(node) {}

// The cast is unchecked, so it relies on the constructor accepting only a TimelineTween; a null
// node stays null.
std::shared_ptr<TimelineTween> Timeline::TimelineNode() const {
    // Only made from a TimelineTween.
    return std::static_pointer_cast<TimelineTween>(Node());
}

Timeline& Timeline::Append(const Tween& tween) {
    // The start is the duration before the addition: if the timeline is 2 seconds long so far, 2
    // is passed.
    if (auto timeline = TimelineNode()) timeline->Add(tween.Node(), timeline->Duration(), "Append");
    return *this;
}

Timeline& Timeline::Join(const Tween& tween) {
    // Starts together with the entry that LastStart refers to, rather than at the end.
    if (auto timeline = TimelineNode()) timeline->Add(tween.Node(), timeline->LastStart(), "Join");
    return *this;
}

Timeline& Timeline::Insert(float atSeconds, const Tween& tween) {
    if (auto timeline = TimelineNode()) timeline->Add(tween.Node(), atSeconds, "Insert");
    return *this;
}

Timeline& Timeline::AppendInterval(float seconds) {
    if (auto timeline = TimelineNode()) timeline->AddInterval(seconds);
    return *this;
}

Timeline& Timeline::AppendCallback(std::function<void()> callback) {
    // The time is fixed now, so entries appended later do not move the callback.
    if (auto timeline = TimelineNode())
        timeline->AddCallback(std::move(callback), timeline->Duration(), "AppendCallback");
    return *this;
}

Timeline& Timeline::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (auto timeline = TimelineNode()) timeline->AddCallback(std::move(callback), atSeconds, "InsertCallback");
    return *this;
}

Timeline& Timeline::SetDelay(float seconds) {
    // The qualified name matters: a plain SetDelay would call this method again without end.
    // Returning Timeline& lets Append or Join follow in the same chain.
    Tween::SetDelay(seconds);
    return *this;
}

Timeline& Timeline::SetLoops(int loops, LoopType type) {
    Tween::SetLoops(loops, type);
    return *this;
}

Timeline& Timeline::SetClock(TweenClock clock) {
    Tween::SetClock(clock);
    return *this;
}

Timeline& Timeline::OnComplete(std::function<void()> callback) {
    // The callback is taken by value and moved on, which saves a second copy of what it captures.
    Tween::OnComplete(std::move(callback));
    return *this;
}

Timeline& Timeline::OnUpdate(std::function<void()> callback) {
    Tween::OnUpdate(std::move(callback));
    return *this;
}

}  // namespace quodra
