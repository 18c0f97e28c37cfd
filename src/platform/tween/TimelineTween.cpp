/*
 * Runs a list of child nodes, sorted by start time, as the content of one parent node. Until the
 * timeline runs, adding a piece checks it, sets its parent and stretches the duration. After that
 * the base node's Goto calls Render and BeginCycle, which turn the timeline's time into a child's
 * own time and pass it on through the child's Goto. A child that finds its target gone marks the
 * whole timeline dead, while a killed child is skipped and the rest go on.
 */
#include "platform/tween/TimelineTween.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

// A callback placed in a timeline: an instant whose completion is the call.
class CallbackTween final : public TweenNode {
public:
    // With a duration of 0, the first Goto that reaches its start also completes it.
    explicit CallbackTween(std::function<void()> callback) : TweenNode(TweenTarget(), 0.0f) {
        SetOnComplete(std::move(callback));
    }

protected:
    void Render(double, std::int64_t) override {}
};

}  // namespace

double TimelineTween::CheckedTime(double seconds, const char* how) {
    // Not-a-number already fails the first test. An infinite time would make the timeline's
    // duration infinite.
    if (seconds >= 0.0 && std::isfinite(seconds)) return seconds;
    Log::Warning(std::string("Timeline ") + how + " time " + Number(seconds) +
                 " s is not valid (it must be 0 or more); 0 is used");
    return 0.0;
}

TimelineTween::TimelineTween(const TweenTarget& target) : TweenNode(target, 0.0f) {}

bool TimelineTween::CanChange(const char* how) const {
    if (!IsActive()) {
        Log::Warning(std::string("Timeline ") + how + " ignored: the timeline has finished");
        return false;
    }
    // The position counts during the delay too, before the start, so both are tested.
    if (Parent() || HasStarted() || Position() > 0.0) {
        Log::Error(std::string("Timeline ") + how +
                   " ignored: a timeline can't change once it runs or is in another timeline");
        return false;
    }
    return true;
}

bool TimelineTween::Add(const std::shared_ptr<TweenNode>& child, double atSeconds, const char* how) {
    // An empty handle: its making failed and said why already.
    if (!child || !CanChange(how)) return false;
    // An endless child is refused because its FullDuration is infinite, and Place would pass that
    // on to the timeline.
    const char* problem = nullptr;
    if (child.get() == this)
        problem = "a timeline can't contain itself";
    else if (!child->IsActive())
        problem = "the tween has finished";
    else if (child->Parent())
        problem = "the tween is in a timeline already";
    else if (child->HasStarted() || child->Position() > 0.0)
        problem = "the tween is running already";
    else if (child->Loops() < 0)
        problem = "a tween that loops endlessly can't be in a timeline";
    else if (child->System() != System())
        problem = "the tween belongs to another runtime";
    if (problem) {
        Log::Error(std::string("Timeline ") + how + " ignored: " + problem);
        return false;
    }
    // Done only once the child is accepted, so a refused one leaves m_lastStart alone.
    atSeconds = CheckedTime(atSeconds, how);
    m_lastStart = atSeconds;
    Place(child, atSeconds);
    return true;
}

void TimelineTween::AddInterval(double seconds) {
    if (!CanChange("AppendInterval")) return;
    SetDuration(Duration() + CheckedTime(seconds, "AppendInterval"));
}

void TimelineTween::AddCallback(std::function<void()> callback, double atSeconds, const char* how) {
    if (!callback || !CanChange(how)) return;
    auto node = std::make_shared<CallbackTween>(std::move(callback));
    node->m_system = System();
    // m_lastStart is not touched, so a Join after a callback still goes to the last tween's start.
    Place(std::move(node), CheckedTime(atSeconds, how));
}

void TimelineTween::Place(std::shared_ptr<TweenNode> child, double atSeconds) {
    child->m_parent = this;
    // A child at 0.3 s with a delay of 0.1 s and two loops of 0.5 s ends at 1.4 s.
    SetDuration(std::max(Duration(), atSeconds + child->FullDuration()));
    // upper_bound finds the place after entries with an equal start, which keeps them in order of
    // adding.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), atSeconds,
                                     [](double t, const Entry& e) { return t < e.start; });
    m_entries.insert(at, Entry{atSeconds, std::move(child)});
}

void TimelineTween::Render(double cycleTime, std::int64_t) {
    // Children can't be added while the timeline runs, so the list stays as it is.
    for (const Entry& entry : m_entries) {
        const double local = cycleTime - entry.start;
        // The entries are sorted, so no later one is due either.
        if (local < -kTweenTimeEpsilon) break;
        TweenNode& child = *entry.node;
        if (child.IsKilled()) continue;
        child.Goto(std::max(local, 0.0));
        if (child.IsDead()) {
            MarkDead();
            return;
        }
        // A callback run by the child may have killed this timeline.
        if (!IsActive()) return;
    }
}

void TimelineTween::BeginCycle(std::int64_t) {
    if (Loop() == LoopType::Incremental) {
        for (const Entry& entry : m_entries)
            if (!entry.node->IsKilled()) entry.node->ContinueFromEnd();
        return;
    }
    RewindChildren();
}

void TimelineTween::RewindChildren() {
    // Latest first, so that a value tweened twice ends at the first tween's start.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        TweenNode& child = *it->node;
        if (child.IsKilled()) continue;
        child.Rewind();
        if (child.IsDead()) {
            MarkDead();
            return;
        }
    }
}

void TimelineTween::Rewind() {
    // The base version would render at 0, which can't take children back because Goto keeps the
    // greater position; they are rewound one by one instead.
    if (HasStarted() && !IsKilled() && !IsDead()) {
        if (!TargetAlive()) {
            MarkDead();
            return;
        }
        RewindChildren();
        if (IsDead()) return;
    }
    ResetRun();
}

void TimelineTween::ContinueFromEnd() {
    for (const Entry& entry : m_entries)
        if (!entry.node->IsKilled()) entry.node->ContinueFromEnd();
    ResetRun();
}

int TimelineTween::KillTarget(const void* key, bool complete) {
    if (!key || IsKilled() || IsDead()) return 0;
    // A match on the timeline's own target stops it as a whole and counts as 1, whatever it holds.
    if (key == TargetKey()) return TweenNode::KillTarget(key, complete);
    int killed = 0;
    for (const Entry& entry : m_entries) killed += entry.node->KillTarget(key, complete);
    return killed;
}

int TimelineTween::CountTarget(const void* key) const {
    if (!key || !IsActive()) return 0;
    if (key == TargetKey()) return 1;
    int count = 0;
    for (const Entry& entry : m_entries) count += entry.node->CountTarget(key);
    return count;
}

}  // namespace quodra
