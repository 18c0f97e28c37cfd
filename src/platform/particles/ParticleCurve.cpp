/*
 * Stores keys in time order and reads values between them. AddKey refuses what would break that
 * order before it writes, so Evaluate can take the first later key without sorting.
 */
#include "platform/particles/ParticleCurve.h"

#include <cmath>
#include <cstdio>

namespace quodra {

ParticleCurve ParticleCurve::Constant(float value) {
    ParticleCurve curve;
    curve.AddKey(0.0f, value);
    return curve;
}

std::optional<std::string> ParticleCurve::AddKey(float time, float value) {
    if (m_count == MaxKeys) return "more than " + std::to_string(MaxKeys) + " keys";
    if (!std::isfinite(time) || !std::isfinite(value)) return "a key is not a finite number";
    if (time < 0.0f || time > 1.0f) {
        char text[64];
        std::snprintf(text, sizeof text, "key time %g is outside 0-1", static_cast<double>(time));
        return std::string(text);
    }
    // Equal times are allowed and make a jump: with keys 0:1, 0.5:1 and 0.5:3, the value is 1 just
    // before 0.5 and 3 from there on.
    if (m_count > 0 && time < m_keys[m_count - 1].time) return "key times must not go down";
    m_keys[m_count++] = {time, value};
    return std::nullopt;
}

float ParticleCurve::Evaluate(float time) const {
    if (m_count == 0) return 1.0f;
    if (time <= m_keys[0].time) return m_keys[0].value;
    for (std::size_t i = 1; i < m_count; ++i) {
        const Key& next = m_keys[i];
        if (time < next.time) {
            const Key& previous = m_keys[i - 1];
            const float span = next.time - previous.time;  // above 0: equal times never get here
            // Keys 0:0 and 0.5:2 give 0 + 2 * 0.5 = 1 at time 0.25.
            return previous.value + (next.value - previous.value) * ((time - previous.time) / span);
        }
    }
    return m_keys[m_count - 1].value;
}

}  // namespace quodra
