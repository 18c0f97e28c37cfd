// Tells apart several stored records of the same kind: a key that needs a storage
// identifier is stored once per identifier.
#pragma once

#include <string>

namespace quodra {

class IStorageIdentifier {
public:
    virtual ~IStorageIdentifier() = default;
    virtual std::string Identifier() const = 0;
};

}  // namespace quodra
