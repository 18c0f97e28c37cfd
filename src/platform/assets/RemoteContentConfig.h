// Where the remote content collection lives and how it is fetched. The collection's
// folder is <baseUrl>/<bucketId>/<badge>/: its catalogue.json and every file the catalogue
// lists, at the file's path below that folder.
//
// The defaults are the build's settings; the shipped build has a placeholder address
// that does not resolve (development runs point --content-url at a real host), the
// production bucket, the "latest" badge and no access token, so no Authorization header
// is sent.
#pragma once

#include "platform/assets/HttpClient.h"
#include "platform/assets/HttpRequest.h"

#include <string>
#include <string_view>

namespace quodra {

struct RemoteContentConfig {
    // Settings of the build (CMake cache variables QUODRA_CONTENT_*).
    static constexpr std::string_view kPlaceholderBaseUrl = QUODRA_CONTENT_BASE_URL;
    // Bucket ids and access tokens of the two content environments.
    static constexpr std::string_view kDevelopmentBucketId = QUODRA_CONTENT_BUCKET_DEVELOPMENT;
    static constexpr std::string_view kProductionBucketId = QUODRA_CONTENT_BUCKET_PRODUCTION;
    static constexpr std::string_view kDevelopmentAccessToken = QUODRA_CONTENT_TOKEN_DEVELOPMENT;
    static constexpr std::string_view kProductionAccessToken = QUODRA_CONTENT_TOKEN_PRODUCTION;

    std::string baseUrl = std::string(kPlaceholderBaseUrl);  // http:// or https://
    std::string bucketId = std::string(kProductionBucketId);
    std::string badge = "latest";  // "latest" or "v" + the app version with "_" for "."
    std::string accessToken;       // secret: sent only inside the Authorization header

    double connectTimeoutSeconds = 10.0;
    double stallTimeoutSeconds = 20.0;  // a transfer that receives nothing this long fails
    // A transfer whose body comes slower than this over a whole period fails (and is
    // retried like any other fault).
    double minRateBytesPerSecond = 1024.0;
    double minRateSeconds = 30.0;
    double catalogueDeadlineSeconds = 60.0;  // the catalogue request must end within it
    int retryCount = 2;                 // further attempts of a request after it failed
    double retryDelaySeconds = 1.0;     // real seconds between attempts
    int maxRedirects = 5;
    int parallelTransfers = 4;
    // A download starts only when the cache's disk can take what it still has to fetch
    // and keep this many bytes free besides, for the game's own files and the system;
    // never less than kMinFreeSpaceMarginBytes.
    std::uint64_t freeSpaceMarginBytes = 64ull << 20;
    // What the preference store needs free to commit (its file and journal stay far
    // below it), the least margin a download leaves.
    static constexpr std::uint64_t kMinFreeSpaceMarginBytes = 1ull << 20;

    static RemoteContentConfig Development();
    static RemoteContentConfig Production();

    // Empty when the settings are usable; otherwise what is wrong, naming the value.
    std::string Validate() const;

    std::string CollectionUrl() const;  // ends with "/"
    std::string CatalogueUrl() const;
    // relativePath is a catalogue path ("/"-separated); each segment is percent-encoded.
    std::string FileUrl(std::string_view relativePath) const;

    // "Basic " + Base64(":" + token): basic authentication with an empty user name and
    // the token as password. Empty when there is no token.
    std::string AuthorizationHeader() const;
    // Sets the Authorization header on a request when there is a token.
    void Authorize(HttpRequest& request) const;

    HttpClientSettings ClientSettings() const;
    // freeSpaceMarginBytes, raised to kMinFreeSpaceMarginBytes.
    std::uint64_t FreeSpaceMargin() const;
};

}  // namespace quodra
