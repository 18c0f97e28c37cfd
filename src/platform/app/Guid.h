// Random identifiers: version-4 UUIDs as text, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
// (36 characters, lower-case hex, y one of 8 9 a b).
#pragma once

#include <string>

namespace quodra {

class Guid {
public:
    // A new identifier; thread-safe. 122 random bits from a generator seeded once from
    // the system's entropy source.
    static std::string New();
};

}  // namespace quodra
