// One kind of pooled object as configured on the Pool: a template whose root carries a
// Poolable, and how many copies of it to make when the pool starts.
#pragma once

#include "platform/core/Template.h"

#include <cstdint>

namespace quodra {

struct PoolItem {
    Template m_template;
    std::int32_t m_amount = 0;
};

}  // namespace quodra
