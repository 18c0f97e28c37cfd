// What every kind of tween has in common (a tween of a value, a shake, a timeline and a
// timeline's callback): delay, duration, loops, ease, callbacks and the state of a run.
// Owned by the TweenSystem when it runs by itself, or by the timeline it was added to;
// game code reaches it only through a Tween handle.
//
// Positions are seconds since the node began, its delay included; a node only moves
// forward. Each loop is a cycle numbered from 0.
#pragma once

#include "platform/tween/Ease.h"
#include "platform/tween/TweenOptions.h"
#include "platform/tween/TweenTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quodra {

class TimelineTween;
class TweenSystem;

class TweenNode {
public:
    TweenNode(const TweenTarget& target, float durationSeconds);
    virtual ~TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    // --- settings (timing ones are refused, with a warning, once the node runs or has
    // joined a timeline: the timeline has already placed it) ---
    void SetDelay(float seconds);
    void SetLoops(int loops, LoopType type);  // loops: 1 or more, or -1 for endless
    void SetEase(Ease ease, float overshootOrAmplitude, float period);
    void SetClock(TweenClock clock) { m_clock = clock; }
    void SetPaused(bool paused) { m_paused = paused; }
    void SetOnComplete(std::function<void()> callback) { m_onComplete = std::move(callback); }
    void SetOnUpdate(std::function<void()> callback) { m_onUpdate = std::move(callback); }
    // Value tweens only; the others log a warning.
    virtual void ApplyFrom(const std::optional<TweenValue>& from);
    virtual void SetRelative(bool relative);

    // --- state ---
    double Delay() const { return m_delay; }
    double Duration() const { return m_duration; }  // one loop, seconds
    int Loops() const { return m_loops; }
    LoopType Loop() const { return m_loopType; }
    TweenClock Clock() const { return m_clock; }
    bool Paused() const { return m_paused; }
    // Delay plus every loop; infinite for endless loops.
    double FullDuration() const;
    double Position() const { return m_position; }
    bool HasStarted() const { return m_started; }  // its delay is over in this run
    bool IsActive() const { return !m_complete && !m_killed && !m_dead; }
    bool IsComplete() const { return m_complete; }
    bool IsKilled() const { return m_killed; }
    // Its target (or that of a tween inside it) was destroyed: it stopped without a call.
    bool IsDead() const { return m_dead; }
    const void* TargetKey() const { return m_targetKey; }
    bool TargetAlive() const { return !m_targetLife || m_targetLife->alive; }
    TimelineTween* Parent() const { return m_parent; }
    TweenSystem* System() const { return m_system; }
    std::uint64_t BornFrame() const { return m_bornFrame; }

    // --- running ---
    void Advance(double seconds) { Goto(m_position + seconds); }
    void Goto(double position);
    // Jumps to the end (of the current loop, if endless) and calls OnComplete once.
    void Complete();
    // Stops for good; with complete, Complete() first.
    void Kill(bool complete);
    // Kills this node if it is bound to key, else the tweens inside it that are.
    // Returns how many running tweens were stopped.
    virtual int KillTarget(const void* key, bool complete);
    virtual int CountTarget(const void* key) const;

    // --- for timelines that loop ---
    // Back to the values of its start; the next run begins afresh.
    virtual void Rewind();
    // The next run begins from where this one ended (Incremental loops of a timeline).
    virtual void ContinueFromEnd();

protected:
    // Once, when the first delay ends: read the start values.
    virtual void CaptureStart() {}
    // Shows the moment cycleTime (0 to Duration()) of a cycle.
    virtual void Render(double cycleTime, std::int64_t cycle) = 0;
    // A timeline prepares its children for a new cycle; only nodes that render every
    // cycle are told of each one.
    virtual void BeginCycle(std::int64_t) {}
    virtual bool RendersEveryCycle() const { return false; }
    virtual bool AllowsEase() const { return true; }
    virtual bool AllowsYoyo() const { return true; }

    // Eased progress (0-1, Back and Elastic eases go beyond) of a moment of a cycle.
    float Progress(double cycleTime, std::int64_t cycle) const;
    std::int64_t LastCycle() const { return m_loops > 0 ? m_loops - 1 : m_cycle; }
    void SetDuration(double seconds) { m_duration = seconds; }
    void MarkDead() { m_dead = true; }
    void ResetRun();
    // Timing settings may change only before the node runs or joins a timeline.
    bool TimingLocked(const char* setting) const;
    // A number as a log line shows it: 0.25, -1, nan.
    static std::string Number(double value);

private:
    friend class TimelineTween;
    friend class TweenSystem;

    void Begin();
    void RunTo(std::int64_t cycle, double cycleTime, bool finished);

    // settings
    double m_delay = 0.0;
    double m_duration = 0.0;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
    Ease m_ease = kDefaultEase;
    float m_easeParameter = kDefaultOvershoot;
    float m_easePeriod = 0.0f;
    TweenClock m_clock = TweenClock::Game;
    bool m_paused = false;
    std::function<void()> m_onComplete;
    std::function<void()> m_onUpdate;
    const void* m_targetKey = nullptr;
    std::shared_ptr<const ObjectLife> m_targetLife;

    // owners
    TimelineTween* m_parent = nullptr;
    TweenSystem* m_system = nullptr;
    std::uint64_t m_bornFrame = 0;

    // the run
    double m_position = 0.0;
    std::int64_t m_cycle = 0;
    bool m_started = false;
    bool m_captured = false;
    bool m_complete = false;
    bool m_killed = false;
    bool m_dead = false;
};

}  // namespace quodra
