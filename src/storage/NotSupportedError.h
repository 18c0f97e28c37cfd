// Raised when an operation is used with a type it does not serve (a programming error).
#pragma once

#include <stdexcept>
#include <string>

namespace quodra {

class NotSupportedError : public std::logic_error {
public:
    explicit NotSupportedError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace quodra
