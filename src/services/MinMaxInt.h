// A configurable int range, as a scene sets it; Value() draws from it.
#pragma once

namespace quodra {

class MinMaxInt {
public:
    MinMaxInt() = default;
    MinMaxInt(int min, int max) : m_min(min), m_max(max) {}

    int m_min = 0;
    int m_max = 0;

    // Uniformly random from m_min included to m_max excluded; m_min, with a warning,
    // when the range is empty.
    int Value() const;
};

}  // namespace quodra
