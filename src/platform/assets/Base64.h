// Standard Base64 (RFC 4648, with "=" padding), for the remote content service's
// basic authorisation header.
#pragma once

#include <string>
#include <string_view>

namespace quodra {

class Base64 {
public:
    static std::string Encode(std::string_view bytes);
};

}  // namespace quodra
