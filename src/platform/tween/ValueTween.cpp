/*
 * Moves one value between a stored start and end, through a getter and a setter. The two ends are
 * fixed once per tween, either at once by ApplyFrom or later by CaptureStart, and m_hasStart
 * records that this has happened. From then on each render computes its value from those ends and
 * the cycle number without reading the property again. ContinueFromEnd shifts both ends before the
 * base class prepares the next run.
 */
#include "platform/tween/ValueTween.h"

#include "platform/core/Log.h"

#include <type_traits>
#include <utility>

namespace quodra {
namespace {

// Colours have no arithmetic of their own; these give every value type the same.
template <class T>
T Plus(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Color>)
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    else
        return a + b;
}

template <class T>
T Minus(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Color>)
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    else
        return a - b;
}

template <class T>
T Times(const T& a, float k) {
    if constexpr (std::is_same_v<T, Color>)
        return {a.r * k, a.g * k, a.b * k, a.a * k};
    else
        return a * k;
}

template <class T>
T Uniform(float v) {
    if constexpr (std::is_same_v<T, Vector2>)
        return {v, v};
    else
        return {v, v, v};
}

}  // namespace

template <class T>
ValueTween<T>::ValueTween(const TweenTarget& target, Getter get, Setter set, T to, float durationSeconds)
    : TweenNode(target, durationSeconds), m_get(std::move(get)), m_set(std::move(set)), m_to(to) {}

template <class T>
void ValueTween<T>::ApplyFrom(const std::optional<TweenValue>& from) {
    if (!TargetAlive()) return;
    if (!from) {
        // The roles swap here: with a current value of 10 and m_to of 4 the tween runs from 4 to
        // 10, or from 14 to 10 when relative. SetRelative therefore has to come before this call
        // to have an effect on it.
        const T current = m_get();
        m_start = m_relative ? Plus(current, m_to) : m_to;
        m_end = current;
    } else {
        T start{};
        if (const T* value = std::get_if<T>(&*from)) {
            start = *value;
        } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>) {
            // One number for a vector: every component, as for a uniform scale.
            const float* number = std::get_if<float>(&*from);
            if (!number) {
                Log::Warning("From was given a value of another kind than the tween's; it is ignored");
                return;
            }
            start = Uniform<T>(*number);
        } else {
            Log::Warning("From was given a value of another kind than the tween's; it is ignored");
            return;
        }
        m_start = start;
        m_end = m_relative ? Plus(start, m_to) : m_to;
    }
    // Keeps CaptureStart from reading the property again and replacing the ends chosen here.
    m_hasStart = true;
    m_set(m_start);
}

template <class T>
void ValueTween<T>::SetRelative(bool relative) {
    m_relative = relative;
}

template <class T>
void ValueTween<T>::CaptureStart() {
    if (m_hasStart) return;
    m_start = m_get();
    m_end = m_relative ? Plus(m_start, m_to) : m_to;
    m_hasStart = true;
}

template <class T>
T ValueTween<T>::ValueAt(double cycleTime, std::int64_t cycle) const {
    const float e = Progress(cycleTime, cycle);
    T from = m_start;
    T to = m_end;
    if (Loop() == LoopType::Incremental && cycle > 0) {
        // Each cycle moves both ends by the full distance: from 2 to 5, cycle 2 adds 6 and runs
        // from 8 to 11.
        const T step = Times(Minus(m_end, m_start), static_cast<float>(cycle));
        from = Plus(from, step);
        to = Plus(to, step);
    }
    // The ends exactly, not through arithmetic that could round them.
    if (e == 0.0f) return from;
    if (e == 1.0f) return to;
    return Plus(from, Times(Minus(to, from), e));
}

template <class T>
void ValueTween<T>::Render(double cycleTime, std::int64_t cycle) {
    m_set(ValueAt(cycleTime, cycle));
}

template <class T>
void ValueTween<T>::ContinueFromEnd() {
    // An endless tween has no last loop to measure, so its ends stay put. For three Incremental
    // loops from 0 to 10 that finish at full progress, the shift is 30 and the next run goes from
    // 30 to 40.
    if (m_hasStart && Loops() > 0) {
        const T shift = Minus(ValueAt(Duration(), Loops() - 1), m_start);
        m_start = Plus(m_start, shift);
        m_end = Plus(m_end, shift);
    }
    TweenNode::ContinueFromEnd();
}

// The member bodies live in this file and the header declares these instances extern, so a further
// value type needs a line in both places.
template class ValueTween<float>;
template class ValueTween<Vector2>;
template class ValueTween<Vector3>;
template class ValueTween<Color>;

}  // namespace quodra
