/*
 * Derives the addresses, the authorisation header and the HTTP client's settings for remote
 * content from one set of plain values. Validate is the gate: the address builders check nothing
 * themselves, so a config should pass it before they are used. CollectionUrl is the stem that
 * CatalogueUrl and FileUrl extend, and Authorize puts the result of AuthorizationHeader on a
 * request.
 */
#include "platform/assets/RemoteContentConfig.h"

#include "platform/assets/Base64.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

bool Unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A bucket id or badge becomes one segment of every address: no separators, no escapes.
std::string CheckSegment(std::string_view name, std::string_view value) {
    if (value.empty()) return std::string(name) + " is empty";
    // Both names consist of allowed characters, so the loop below would let them through, but in
    // an address they mean "this folder" and "the parent folder" and would change the path.
    if (value == "." || value == "..") return std::string(name) + " '" + std::string(value) + "' is not a folder name";
    for (const char c : value)
        if (!Unreserved(c))
            return std::string(name) + " '" + std::string(value) + "' may only hold letters, digits and - . _ ~";
    return {};
}

std::string_view TrimmedBase(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return base;
}

bool PositiveSeconds(double seconds) { return std::isfinite(seconds) && seconds > 0.0; }

}  // namespace

RemoteContentConfig RemoteContentConfig::Development() {
    RemoteContentConfig config;
    config.bucketId = std::string(kDevelopmentBucketId);
    config.accessToken = std::string(kDevelopmentAccessToken);
    return config;
}

// bucketId is left alone because its default is already the production bucket.
RemoteContentConfig RemoteContentConfig::Production() {
    RemoteContentConfig config;
    config.accessToken = std::string(kProductionAccessToken);
    return config;
}

// The checks run in order and the first failure is returned. Later ones rely on earlier ones: the
// host test needs the scheme to have been found.
std::string RemoteContentConfig::Validate() const {
    const std::string_view base = baseUrl;
    const std::size_t schemeEnd = base.find("://");
    const std::string_view scheme =
        schemeEnd == std::string_view::npos ? std::string_view() : base.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https")
        return "the content address '" + baseUrl + "' does not start with http:// or https://";
    if (base.size() == schemeEnd + 3 || base[schemeEnd + 3] == '/')
        return "the content address '" + baseUrl + "' has no host";
    // A '?' or '#' would turn the bucket, badge and file path appended later into a query or
    // fragment.
    for (const char c : base)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '?' || c == '#')
            return "the content address '" + baseUrl + "' holds a space, control character, '?' or '#'";
    if (std::string error = CheckSegment("the bucket id", bucketId); !error.empty()) return error;
    if (std::string error = CheckSegment("the badge", badge); !error.empty()) return error;
    if (!PositiveSeconds(connectTimeoutSeconds)) return "the connect time-out must be a positive number of seconds";
    if (!PositiveSeconds(stallTimeoutSeconds)) return "the stall time-out must be a positive number of seconds";
    // 0 is allowed here, unlike for the times, because it switches the minimum rate off.
    if (!std::isfinite(minRateBytesPerSecond) || minRateBytesPerSecond < 0.0)
        return "the minimum transfer rate must be 0 or more bytes a second";
    if (!PositiveSeconds(minRateSeconds)) return "the minimum rate's period must be a positive number of seconds";
    if (!PositiveSeconds(catalogueDeadlineSeconds))
        return "the catalogue's deadline must be a positive number of seconds";
    if (!std::isfinite(retryDelaySeconds) || retryDelaySeconds < 0.0)
        return "the retry delay must be 0 or more seconds";
    if (retryCount < 0) return "the retry count must be 0 or more";
    if (maxRedirects < 0) return "the redirect limit must be 0 or more";
    if (parallelTransfers < 1) return "at least one transfer must be allowed at a time";
    return {};
}

std::string RemoteContentConfig::CollectionUrl() const {
    return std::string(TrimmedBase(baseUrl)) + "/" + bucketId + "/" + badge + "/";
}

std::string RemoteContentConfig::CatalogueUrl() const { return CollectionUrl() + "catalogue.json"; }

// Works byte by byte and leaves '/' as the separator: "a b/c.png" gives "a%20b/c.png". A '%' is
// encoded too, as "%25", so the path must not be percent-encoded already.
std::string RemoteContentConfig::FileUrl(std::string_view relativePath) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = CollectionUrl();
    for (const char c : relativePath) {
        if (Unreserved(c) || c == '/') {
            url += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

std::string RemoteContentConfig::AuthorizationHeader() const {
    if (accessToken.empty()) return {};
    return "Basic " + Base64::Encode(":" + accessToken);
}

void RemoteContentConfig::Authorize(HttpRequest& request) const {
    // SetHeader replaces, so authorising a request twice leaves one header. Without a token the
    // request keeps whatever header it had.
    if (!accessToken.empty()) request.SetHeader("Authorization", AuthorizationHeader());
}

// Carries over only what the client itself enforces; the user agent keeps the client's default.
HttpClientSettings RemoteContentConfig::ClientSettings() const {
    HttpClientSettings settings;
    settings.connectTimeoutSeconds = connectTimeoutSeconds;
    settings.stallTimeoutSeconds = stallTimeoutSeconds;
    settings.minRateBytesPerSecond = minRateBytesPerSecond;
    settings.minRateSeconds = minRateSeconds;
    settings.maxRedirects = maxRedirects;
    return settings;
}

// Validate does not refuse a small margin; it is raised here instead, so a setting of 0 yields 1
// MiB.
std::uint64_t RemoteContentConfig::FreeSpaceMargin() const {
    return std::max(freeSpaceMarginBytes, kMinFreeSpaceMarginBytes);
}

}  // namespace quodra
