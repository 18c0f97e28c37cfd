// A configurable float range, as a scene sets it; Value() draws from it.
#pragma once

namespace quodra {

class MinMaxFloat {
public:
    MinMaxFloat() = default;
    MinMaxFloat(float min, float max) : m_min(min), m_max(max) {}

    float m_min = 0.0f;
    float m_max = 0.0f;

    // Uniformly random between m_min and m_max, both included.
    float Value() const;
};

}  // namespace quodra
