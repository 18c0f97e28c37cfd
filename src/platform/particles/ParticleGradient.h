// A colour over a particle's life: a few keys (time 0-1 of the life, colour with alpha),
// blended in straight lines and flat beyond the first and last key. Without keys it is
// opaque white throughout, so an unset gradient leaves the start colour as it is.
#pragma once

#include "platform/core/Color.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace quodra {

class ParticleGradient {
public:
    static constexpr std::size_t MaxKeys = 8;

    struct Key {
        float time = 0.0f;  // 0-1 of the particle's life
        Color color = Color::White();
    };

    // Appends a key. Refused, with the reason, when the gradient is full or the time is
    // outside 0-1 or before the previous key's.
    std::optional<std::string> AddKey(float time, Color color);

    Color Evaluate(float time) const;

    std::size_t KeyCount() const { return m_count; }
    const Key& KeyAt(std::size_t index) const { return m_keys[index < m_count ? index : 0]; }

private:
    std::array<Key, MaxKeys> m_keys{};
    std::size_t m_count = 0;
};

}  // namespace quodra
