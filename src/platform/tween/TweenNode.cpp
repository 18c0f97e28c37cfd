/*
 * Keeps the time, loops and end of one tween and leaves the drawing of a value to Render. Goto
 * takes a position that includes the delay, calls Begin when the delay is over and works out the
 * cycle and the time in it; RunTo then renders and calls the callbacks. Any of these calls can
 * kill the tween or find its target gone, so the state is tested again after each step that may
 * run outside code. Rewind and ContinueFromEnd make a node ready for another run inside a looping
 * timeline.
 */
#include "platform/tween/TweenNode.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace quodra {
namespace {

// Negative or not-a-number times count as 0.
double CheckedSeconds(float seconds, const char* what) {
    // Not-a-number fails the first comparison, infinity the second.
    if (seconds >= 0.0f && std::isfinite(seconds)) return seconds;
    std::ostringstream value;
    value << seconds;
    Log::Warning(std::string("Tween ") + what + " " + value.str() +
                 " s is not valid (it must be 0 or more); 0 is used");
    return 0.0;
}

}  // namespace

std::string TweenNode::Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TweenNode::TweenNode(const TweenTarget& target, float durationSeconds)
    : m_duration(CheckedSeconds(durationSeconds, "duration")), m_targetKey(target.Key()),
      m_targetLife(target.Life()) {}

bool TweenNode::TimingLocked(const char* setting) const {
    // A timeline reads a child's FullDuration once, when it is placed, so later changes to delay
    // or loops would not fit its length.
    if (!m_parent && m_position <= 0.0 && !m_started) return false;
    Log::Warning(std::string("Tween ") + setting +
                 " can't change once the tween runs or is in a timeline; the change is ignored");
    return true;
}

void TweenNode::SetDelay(float seconds) {
    if (TimingLocked("delay")) return;
    m_delay = CheckedSeconds(seconds, "delay");
}

void TweenNode::SetLoops(int loops, LoopType type) {
    if (TimingLocked("loops")) return;
    if (loops == 0 || loops < -1) {
        // 0 becomes one run and -5 becomes endless.
        const int used = loops == 0 ? 1 : -1;
        Log::Warning("Tween loops " + std::to_string(loops) +
                     " is not valid (it must be 1 or more, or -1 for endless); " + std::to_string(used) + " is used");
        loops = used;
    }
    if (type == LoopType::Yoyo && !AllowsYoyo()) {
        Log::Warning("Timelines can't loop Yoyo; Restart is used");
        type = LoopType::Restart;
    }
    m_loops = loops;
    m_loopType = type;
}

void TweenNode::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (!AllowsEase()) {
        Log::Warning("Timelines run on linear time; the ease is ignored");
        return;
    }
    if (!IsKnownEase(ease)) {
        Log::Warning("Tween ease " + std::to_string(static_cast<int>(ease)) + " is not known; the default is used");
        ease = kDefaultEase;
        // The parameters given were meant for the unknown ease, so they are replaced too.
        overshootOrAmplitude = DefaultEaseParameter(ease);
        period = 0.0f;
    }
    m_ease = ease;
    m_easeParameter = overshootOrAmplitude;
    m_easePeriod = period;
}

void TweenNode::ApplyFrom(const std::optional<TweenValue>&) {
    Log::Warning("From applies to tweens of a value; it is ignored for shakes and timelines");
}

void TweenNode::SetRelative(bool) {
    Log::Warning("SetRelative applies to tweens of a value; it is ignored for shakes and timelines");
}

double TweenNode::FullDuration() const {
    if (m_loops < 0) return std::numeric_limits<double>::infinity();
    // A delay of 0.2 s and three loops of 0.5 s give 1.7 s.
    return m_delay + m_duration * m_loops;
}

float TweenNode::Progress(double cycleTime, std::int64_t cycle) const {
    float t = m_duration > 0.0 ? static_cast<float>(cycleTime / m_duration) : 1.0f;
    // Odd cycles run back, turned round before the ease is applied: 0.1 s into a cycle of 0.5 s, t
    // is 0.8.
    if (m_loopType == LoopType::Yoyo && cycle % 2 == 1) t = 1.0f - t;
    return EvaluateEase(m_ease, t, m_easeParameter, m_easePeriod);
}

void TweenNode::Goto(double position) {
    if (!IsActive()) return;
    if (!TargetAlive()) {
        m_dead = true;
        return;
    }
    // The position doesn't go back here; only ResetRun returns it to 0.
    m_position = std::max(m_position, position);
    const double t = m_position - m_delay;
    if (t < -kTweenTimeEpsilon) return;
    if (!m_started) {
        Begin();
        if (!IsActive()) return;
    }
    if (m_duration <= kTweenTimeEpsilon) {
        RunTo(LastCycle(), m_duration, true);
    } else if (m_loops > 0 && t >= m_duration * m_loops - kTweenTimeEpsilon) {
        // Uses the exact duration, so the last render is at the end value however far the frame
        // overshot.
        RunTo(m_loops - 1, m_duration, true);
    } else {
        // With a duration of 0.5 s, t = 1.2 gives cycle 2 at 0.2 s. Just short of a boundary the
        // epsilon picks the next cycle and the time comes out slightly negative, hence the max.
        const double cycle = std::floor((std::max(t, 0.0) + kTweenTimeEpsilon) / m_duration);
        RunTo(static_cast<std::int64_t>(cycle), std::max(0.0, t - cycle * m_duration), false);
    }
}

void TweenNode::Complete() {
    if (!IsActive()) return;
    if (!TargetAlive()) {
        m_dead = true;
        return;
    }
    if (!m_started) {
        Begin();
        if (!IsActive()) return;
    }
    RunTo(LastCycle(), m_duration, true);
}

void TweenNode::Kill(bool complete) {
    if (m_killed || m_dead) return;
    if (complete) Complete();
    // A tween whose target was found gone stays dead and is not marked killed, as a timeline
    // treats the two differently.
    if (!m_dead) m_killed = true;
}

int TweenNode::KillTarget(const void* key, bool complete) {
    if (!key || key != m_targetKey || m_killed || m_dead) return 0;
    // Read first, as Kill ends the activity. A child that has completed counts as 0 but is still
    // marked killed, so a looping timeline won't run it again.
    const bool wasActive = IsActive();
    Kill(complete);
    return wasActive ? 1 : 0;
}

int TweenNode::CountTarget(const void* key) const { return key && key == m_targetKey && IsActive() ? 1 : 0; }

void TweenNode::Rewind() {
    if (m_started && !m_killed && !m_dead) {
        if (!TargetAlive()) {
            m_dead = true;
            return;
        }
        // Puts the start value back; a tween that hasn't started has none to show.
        Render(0.0, 0);
    }
    ResetRun();
}

void TweenNode::ContinueFromEnd() { ResetRun(); }

// m_captured is kept, so Begin doesn't read the start value again in the next run.
void TweenNode::ResetRun() {
    m_position = 0.0;
    m_cycle = 0;
    m_started = false;
    m_complete = false;
}

void TweenNode::Begin() {
    m_started = true;
    if (m_loops < 0 && m_duration <= kTweenTimeEpsilon) {
        Log::Warning("An endless tween must last longer than 0 s; it runs once");
        m_loops = 1;
    }
    if (!m_captured) {
        m_captured = true;
        CaptureStart();
    }
}

void TweenNode::RunTo(std::int64_t cycle, double cycleTime, bool finished) {
    // Going from cycle 0 to 3 in one long frame renders the ends of 0, 1 and 2, so no callback in
    // a timeline is skipped. Other tweens jump straight to the new cycle.
    if (cycle > m_cycle && RendersEveryCycle()) {
        while (m_cycle < cycle) {
            Render(m_duration, m_cycle);
            if (!IsActive()) return;
            ++m_cycle;
            BeginCycle(m_cycle);
            if (!IsActive()) return;
        }
    }
    m_cycle = std::max(m_cycle, cycle);
    Render(cycleTime, m_cycle);
    if (!IsActive()) return;
    if (m_onUpdate) {
        // Moved out while it runs: it may replace itself.
        std::function<void()> onUpdate = std::move(m_onUpdate);
        onUpdate();
        // A callback set during the call wins over the old one.
        if (!m_onUpdate) m_onUpdate = std::move(onUpdate);
        if (!IsActive()) return;
    }
    if (finished) {
        // Set before the call, so a Kill(true) inside the callback can't complete the tween twice.
        m_complete = true;
        if (m_onComplete) {
            // A copy: a timeline that loops calls it again in its next run.
            const std::function<void()> onComplete = m_onComplete;
            onComplete();
        }
    }
}

}  // namespace quodra
