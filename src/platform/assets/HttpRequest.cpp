/*
 * Finds and sets a request's headers by a linear scan that ignores letter case, so setting
 * "authorization" changes an existing "Authorization" in place and keeps its spelling.
 */
#include "platform/assets/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace quodra {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void HttpRequest::SetHeader(std::string_view name, std::string value) {
    for (auto& [key, current] : headers) {
        if (SameName(key, name)) {
            current = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::move(value));
}

// The pointer goes into headers; adding a header later can leave it dangling.
const std::string* HttpRequest::FindHeader(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return &value;
    return nullptr;
}

}  // namespace quodra
