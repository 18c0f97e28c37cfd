// The player's (parent's) answer about analytics, as the analytics hub passes it on.
#pragma once

#include <cstdint>

namespace quodra {

enum class Consent : std::int32_t {
    Unknown = 0,  // not asked yet: treated like agreement by the engine we ship
    Disagree = 1,
    Agree = 2,
};

}  // namespace quodra
