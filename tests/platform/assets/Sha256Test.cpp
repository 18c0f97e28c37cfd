#include "platform/assets/Sha256.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

TEST(Sha256Test, MatchesTheStandardTestVectors) {
    EXPECT_EQ(Sha256::Of(std::string_view()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // A million bytes spans several read chunks.
    testing::TempDir temp;
    const auto file = temp.Write("million", std::string(1000000, 'a'));
    EXPECT_EQ(Sha256::OfFile(file), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    std::string error;
    EXPECT_EQ(Sha256::OfFile(temp.Path() / "absent", &error), std::nullopt);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST(Sha256Test, FieldsKeepTheirBoundaries) {
    // The baker's stamps hash lists of fields: moving a character across a boundary must
    // give another key.
    EXPECT_NE(Sha256().Field("ab").Field("c").Hex(), Sha256().Field("a").Field("bc").Hex());
    EXPECT_EQ(Sha256().Field("ab").Field("c").Hex(), Sha256().Field("ab").Field("c").Hex());
}

}  // namespace
}  // namespace quodra
