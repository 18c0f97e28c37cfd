/*
 * Draws a fresh number from RandomSource on each call, storing nothing.
 */
#include "services/MinMaxFloat.h"

#include "services/RandomSource.h"

namespace quodra {

float MinMaxFloat::Value() const { return RandomSource::Range(m_min, m_max); }

}  // namespace quodra
