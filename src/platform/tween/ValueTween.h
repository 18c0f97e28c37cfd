// A tween of one value (a float, a 2D or 3D vector or a colour) read and written through
// a getter and a setter, both called only while the target is alive.
#pragma once

#include "platform/tween/TweenNode.h"

#include <functional>

namespace quodra {

template <class T>
class ValueTween final : public TweenNode {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    ValueTween(const TweenTarget& target, Getter get, Setter set, T to, float durationSeconds);

    // Sets the start value at once (and writes it): the given one, or with no value the
    // end value given at creation, the tween then running to the value read now.
    void ApplyFrom(const std::optional<TweenValue>& from) override;
    // The end value given at creation is an offset from the start value.
    void SetRelative(bool relative) override;
    void ContinueFromEnd() override;

protected:
    void CaptureStart() override;
    void Render(double cycleTime, std::int64_t cycle) override;

private:
    T ValueAt(double cycleTime, std::int64_t cycle) const;

    Getter m_get;
    Setter m_set;
    T m_to;
    T m_start{};
    T m_end{};
    bool m_hasStart = false;
    bool m_relative = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vector2>;
extern template class ValueTween<Vector3>;
extern template class ValueTween<Color>;

}  // namespace quodra
