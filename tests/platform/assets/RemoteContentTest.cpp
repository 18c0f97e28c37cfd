/*
 * Checks how the settings for remote content turn into addresses, an authorization header and
 * messages about unusable values, and checks the Base64 encoding that the header rests on. No
 * network is involved: each test builds a configuration, changes some fields and compares the text
 * that comes out.
 */
#include "platform/assets/Base64.h"
#include "platform/assets/HttpRequest.h"
#include "platform/assets/RemoteContentConfig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra {
namespace {

TEST(Base64Test, EncodesTheStandardVectors) {
    struct Case {
        std::string bytes;
        std::string encoded;
    };
    // Three bytes become four characters, and a shorter rest is padded: "f" has 8 bits, which fill
    // two characters, and "==" completes the group. The row with a zero byte passes its length of
    // 4, since a plain C string would end at that zero, and its bytes above 0x7f would show up any
    // mistake with signed chars.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe\x80", 4), "AP/+gA=="},
        {":s3cr3t", "OnMzY3IzdA=="},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64::Encode(c.bytes), c.encoded) << "bytes '" << c.bytes << "'";
}

TEST(RemoteContentConfigTest, ShippedDefaultsAreUsableAndSendNoToken) {
    const RemoteContentConfig config;
    EXPECT_EQ(config.Validate(), "");
    EXPECT_EQ(config.baseUrl, "https://content.quodra.invalid");
    EXPECT_EQ(config.CatalogueUrl(), "https://content.quodra.invalid/" +
                                         std::string(RemoteContentConfig::kProductionBucketId) +
                                         "/latest/catalogue.json");
    EXPECT_EQ(RemoteContentConfig::Development().bucketId, RemoteContentConfig::kDevelopmentBucketId);
    EXPECT_NE(RemoteContentConfig::kDevelopmentBucketId, RemoteContentConfig::kProductionBucketId);
    // With no access token the header text is empty, and Authorize then leaves the request without
    // the header instead of sending an empty one.
    EXPECT_EQ(config.AuthorizationHeader(), "");
    HttpRequest request;
    config.Authorize(request);
    EXPECT_EQ(request.FindHeader("Authorization"), nullptr);
}

TEST(RemoteContentConfigTest, AuthorizationIsBasicWithAnEmptyUserAndTheTokenAsPassword) {
    RemoteContentConfig config;
    config.accessToken = "s3cr3t";
    // Basic authorization encodes user, colon and password. The user is empty here, so the encoded
    // text is ":s3cr3t", the last row of the Base64 table above.
    EXPECT_EQ(config.AuthorizationHeader(), "Basic OnMzY3IzdA==");
    HttpRequest request;
    // Set in lower case beforehand, so that a comparison that minds case would leave two headers,
    // the old one and the new one.
    request.SetHeader("authorization", "Bearer old");
    config.Authorize(request);
    ASSERT_EQ(request.headers.size(), 1u) << "the header is replaced, whatever the case of its name";
    EXPECT_EQ(*request.FindHeader("AUTHORIZATION"), "Basic OnMzY3IzdA==");
}

TEST(RemoteContentConfigTest, AddressesAreFormedFromBaseBucketAndBadge) {
    RemoteContentConfig config;
    // Both trailing slashes are dropped and a single one joins the base to the bucket, so a base
    // address may be written with or without them.
    config.baseUrl = "http://127.0.0.1:8080/content//";
    config.bucketId = "6f1c2e0a-3b9d-4c57-8e21-0d4a9b7c5e13";
    config.badge = "v2_10_1";
    EXPECT_EQ(config.CollectionUrl(), "http://127.0.0.1:8080/content/6f1c2e0a-3b9d-4c57-8e21-0d4a9b7c5e13/v2_10_1/");
    // Slashes separate folders and stay as they are, while each other byte that needs it is
    // escaped: the space becomes %20, and the two UTF-8 bytes of the accented letter become %C3
    // and %A9.
    EXPECT_EQ(config.FileUrl("forest/fox 1/p\xc3\xa9.png"), config.CollectionUrl() + "forest/fox%201/p%C3%A9.png");
    // Left as they are, '?' would begin a query, '#' a fragment and '%' an escape, and the address
    // would name a different file.
    EXPECT_EQ(config.FileUrl("a?b#c%d"), config.CollectionUrl() + "a%3Fb%23c%25d");
}

TEST(RemoteContentConfigTest, UnusableSettingsAreNamed) {
    struct Case {
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(RemoteContentConfig&);
        std::string mentions;
    };
    // The bucket id and the badge each become one part of the path, so a slash, ".." or an escape
    // in them would lead to another folder. The NaN row is there because every ordering comparison
    // with NaN is false, so a check for "zero or less" alone would let it through.
    const Case cases[] = {
        {[](RemoteContentConfig& c) { c.baseUrl = "ftp://host/content"; }, "'ftp://host/content'"},
        {[](RemoteContentConfig& c) { c.baseUrl = "https://"; }, "has no host"},
        {[](RemoteContentConfig& c) { c.baseUrl = "https://host/a b"; }, "'https://host/a b'"},
        {[](RemoteContentConfig& c) { c.baseUrl = "https://host/?q=1"; }, "'?'"},
        {[](RemoteContentConfig& c) { c.bucketId = ""; }, "bucket id is empty"},
        {[](RemoteContentConfig& c) { c.bucketId = "a/b"; }, "bucket id 'a/b'"},
        {[](RemoteContentConfig& c) { c.badge = ".."; }, "badge '..'"},
        {[](RemoteContentConfig& c) { c.badge = "v1%2e0"; }, "badge 'v1%2e0'"},
        {[](RemoteContentConfig& c) { c.stallTimeoutSeconds = 0; }, "stall time-out"},
        {[](RemoteContentConfig& c) { c.connectTimeoutSeconds = -1; }, "connect time-out"},
        {[](RemoteContentConfig& c) { c.minRateBytesPerSecond = -1; }, "minimum transfer rate"},
        {[](RemoteContentConfig& c) { c.minRateSeconds = 0; }, "minimum rate's period"},
        {[](RemoteContentConfig& c) { c.catalogueDeadlineSeconds = std::nan(""); }, "catalogue's deadline"},
        {[](RemoteContentConfig& c) { c.retryCount = -1; }, "retry count"},
        {[](RemoteContentConfig& c) { c.parallelTransfers = 0; }, "at least one transfer"},
    };
    for (const Case& c : cases) {
        // A fresh configuration for each row, valid until its one change, so that the message
        // found can only come from that change.
        RemoteContentConfig config;
        c.change(config);
        EXPECT_NE(config.Validate().find(c.mentions), std::string::npos)
            << "expected '" << c.mentions << "' in: " << config.Validate();
    }
}

}  // namespace
}  // namespace quodra
