// The dynamically typed value of an analytics event parameter: nothing, a number, a text,
// or something else that an engine may not know how to convert (a caller error there).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quodra {

// A value of a kind no engine converts; it names its kind for the error message.
struct OpaqueAnalyticsValue {
    std::string kind;
    bool operator==(const OpaqueAnalyticsValue&) const = default;
};

using AnalyticsValue = std::variant<std::monostate, std::int64_t, double, std::string, OpaqueAnalyticsValue>;

}  // namespace quodra
