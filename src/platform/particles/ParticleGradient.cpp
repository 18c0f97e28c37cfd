/*
 * Holds colour keys in time order and blends between the two around a given time. AddKey keeps the
 * order that the forward scan in Evaluate relies on.
 */
#include "platform/particles/ParticleGradient.h"

#include <cmath>
#include <cstdio>

namespace quodra {

std::optional<std::string> ParticleGradient::AddKey(float time, Color color) {
    if (m_count == MaxKeys) return "more than " + std::to_string(MaxKeys) + " keys";
    if (!std::isfinite(time) || time < 0.0f || time > 1.0f) {
        char text[64];
        std::snprintf(text, sizeof text, "key time %g is outside 0-1", static_cast<double>(time));
        return std::string(text);
    }
    if (m_count > 0 && time < m_keys[m_count - 1].time) return "key times must not go down";
    m_keys[m_count++] = {time, color};
    return std::nullopt;
}

Color ParticleGradient::Evaluate(float time) const {
    if (m_count == 0) return Color::White();
    if (time <= m_keys[0].time) return m_keys[0].color;
    for (std::size_t i = 1; i < m_count; ++i) {
        const Key& next = m_keys[i];
        // The strict comparison skips keys of equal time, so the division below has a span above
        // 0; at a shared later time the last such key wins.
        if (time < next.time) {
            const Key& previous = m_keys[i - 1];
            return Color::Lerp(previous.color, next.color, (time - previous.time) / (next.time - previous.time));
        }
    }
    return m_keys[m_count - 1].color;
}

}  // namespace quodra
