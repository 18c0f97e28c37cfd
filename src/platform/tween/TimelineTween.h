// A timeline run as one tween: child tweens and callbacks placed at times from its
// start. Children run in order of their start time (then of adding), so a tween that
// follows another on the same value starts from where that one ended, even when a
// long frame covers both. Loops Restart by rewinding every child to its start values,
// or Incremental by letting every child continue from where it ended.
//
// If a child's target is destroyed the whole timeline dies without another call: its
// callbacks are about the objects it animates.
#pragma once

#include "platform/tween/TweenNode.h"

#include <functional>
#include <memory>
#include <vector>

namespace quodra {

class TimelineTween final : public TweenNode {
public:
    explicit TimelineTween(const TweenTarget& target);

    // Places child at atSeconds from the start. Logs why and returns false if it can't:
    // this timeline already runs or is inside another, or the child has run, is finished,
    // is in a timeline, loops endlessly or belongs to another runtime.
    bool Add(const std::shared_ptr<TweenNode>& child, double atSeconds, const char* how);
    void AddInterval(double seconds);
    void AddCallback(std::function<void()> callback, double atSeconds, const char* how);
    // Start time of the tween added last (where Join places the next one).
    double LastStart() const { return m_lastStart; }

    int KillTarget(const void* key, bool complete) override;
    int CountTarget(const void* key) const override;
    void Rewind() override;
    void ContinueFromEnd() override;

protected:
    void Render(double cycleTime, std::int64_t cycle) override;
    void BeginCycle(std::int64_t cycle) override;
    bool RendersEveryCycle() const override { return true; }
    bool AllowsEase() const override { return false; }
    bool AllowsYoyo() const override { return false; }

private:
    struct Entry {
        double start;
        std::shared_ptr<TweenNode> node;
    };

    static double CheckedTime(double seconds, const char* how);
    bool CanChange(const char* how) const;
    void RewindChildren();
    void Place(std::shared_ptr<TweenNode> child, double atSeconds);

    std::vector<Entry> m_entries;  // by start time, then in order of adding
    double m_lastStart = 0.0;
};

}  // namespace quodra
