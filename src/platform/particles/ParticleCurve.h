// A value over a particle's life: a few keys (time 0-1 of the life, value), joined by
// straight lines and flat beyond the first and last key. Without keys it is 1 throughout,
// so an unset curve leaves what it multiplies as it is.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace quodra {

class ParticleCurve {
public:
    static constexpr std::size_t MaxKeys = 8;

    struct Key {
        float time = 0.0f;  // 0-1 of the particle's life
        float value = 1.0f;
    };

    ParticleCurve() = default;
    // A flat curve.
    static ParticleCurve Constant(float value);

    // Appends a key. Refused, with the reason, when the curve is full, the time is outside
    // 0-1 or before the previous key's, or either number is not finite.
    std::optional<std::string> AddKey(float time, float value);

    float Evaluate(float time) const;

    std::size_t KeyCount() const { return m_count; }
    const Key& KeyAt(std::size_t index) const { return m_keys[index < m_count ? index : 0]; }

private:
    std::array<Key, MaxKeys> m_keys{};
    std::size_t m_count = 0;
};

}  // namespace quodra
