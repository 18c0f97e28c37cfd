/*
 * Supplies defaults: the configured id and two empty hooks, so derived kinds override only what
 * they need.
 */
#include "frame/Poolable.h"

namespace quodra {

std::string Poolable::GetPoolId() const { return m_poolId; }

void Poolable::PoolInit() {}

void Poolable::PoolRelease() {}

}  // namespace quodra
