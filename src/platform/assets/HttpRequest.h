// One request of the HTTP client (a GET, or a POST when it has a body), as the request hook sees it before it is sent:
// the hook may add or replace headers (the remote content service's authorisation).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quodra {

struct HttpRequest {
    std::string url;  // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::uint64_t rangeStart = 0;               // bytes; above 0 asks for the body from this offset on
    std::uint64_t maxBodyBytes = 256ull << 20;  // a longer body fails the transfer
    double deadlineSeconds = 0.0;               // above 0: the whole transfer must end within it
    // Set: the request is a POST of this body, and a redirect answer is not followed (the
    // body is never sent on to another address).
    std::optional<std::string> postBody;

    // Replaces a header of the same name (names compare without case) or adds it.
    void SetHeader(std::string_view name, std::string value);
    // Null when the request has no such header.
    const std::string* FindHeader(std::string_view name) const;
};

}  // namespace quodra
