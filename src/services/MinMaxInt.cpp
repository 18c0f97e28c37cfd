/*
 * Hands both ends to RandomSource, so seeding that replays these draws too.
 */
#include "services/MinMaxInt.h"

#include "services/RandomSource.h"

namespace quodra {

int MinMaxInt::Value() const { return RandomSource::Range(m_min, m_max); }

}  // namespace quodra
