// A handle to a timeline: tweens, waits and callbacks placed in time and run as one
// tween, made with Tween::Timeline().
//
//   auto seq = Tween::Timeline();
//   seq.Append(a).Join(b).Insert(0.1f, c).AppendInterval(t).AppendCallback(cb);
//
// Append places a piece after everything so far, Join at the start of the tween added
// last (by Append, Join or Insert), Insert at an absolute time (seconds from the
// timeline's start). A piece must be a fresh tween, not yet running nor in another
// timeline; its own delay and loops count as part of it. A timeline can't change once
// it runs (from the frame after it was made) and it runs on linear time; its loops
// Restart (every piece back to its start) or are Incremental.
#pragma once

#include "platform/tween/Tween.h"

#include <functional>
#include <memory>

namespace quodra {

class TimelineTween;

class Timeline : public Tween {
public:
    Timeline() = default;
    explicit Timeline(const std::shared_ptr<TimelineTween>& node);

    Timeline& Append(const Tween& tween);
    Timeline& Join(const Tween& tween);
    Timeline& Insert(float atSeconds, const Tween& tween);
    Timeline& AppendInterval(float seconds);
    Timeline& AppendCallback(std::function<void()> callback);
    Timeline& InsertCallback(float atSeconds, std::function<void()> callback);

    // Tween's settings that make sense for a timeline, returning it to go on building.
    Timeline& SetDelay(float seconds);
    Timeline& SetLoops(int loops, LoopType type = LoopType::Restart);
    Timeline& SetClock(TweenClock clock);
    Timeline& OnComplete(std::function<void()> callback);
    Timeline& OnUpdate(std::function<void()> callback);

private:
    std::shared_ptr<TimelineTween> TimelineNode() const;
};

}  // namespace quodra
