#include "platform/assets/FileVerifier.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

using Outcome = FileVerifier::Outcome;

TEST(FileVerifierTest, Sha256MatchesTheStandardTestVectors) {
    EXPECT_EQ(FileVerifier::Sha256(std::string_view()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileVerifier::Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(FileVerifier::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // A million bytes spans several read chunks.
    testing::TempDir temp;
    const auto file = temp.Write("million", std::string(1000000, 'a'));
    EXPECT_EQ(FileVerifier::Sha256OfFile(file), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    std::string error;
    EXPECT_EQ(FileVerifier::Sha256OfFile(temp.Path() / "absent", &error), std::nullopt);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

TEST(FileVerifierTest, OnlyAFileOfTheListedSizeAndHashIsValidAndOnlyThenAreItsBytesGiven) {
    testing::TempDir temp;
    const std::string text = "forest fox";
    const std::string hash = FileVerifier::Sha256(text);
    const auto file = temp.Write("fox.json", text);
    std::filesystem::create_directory(temp.Path() / "folder");

    std::string upper = hash;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* what;
        std::filesystem::path file;
        std::uint64_t size;
        std::string sha256;
        Outcome outcome;
        std::string reason;
    } cases[] = {
        {"valid", file, text.size(), hash, Outcome::Valid, ""},
        {"hash in capitals", file, text.size(), upper, Outcome::Valid, ""},
        {"missing", temp.Path() / "absent.json", text.size(), hash, Outcome::Missing, "the file is missing"},
        {"a folder", temp.Path() / "folder", 0, hash, Outcome::NotAFile, "it is not a regular file"},
        {"shorter than listed", file, text.size() + 1, hash, Outcome::WrongSize,
         "the file is 10 bytes, the catalogue says 11 bytes"},
        {"other contents", file, text.size(), FileVerifier::Sha256("forest cat"), Outcome::WrongHash,
         "its SHA-256 is " + hash + ", the catalogue says " + FileVerifier::Sha256("forest cat")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileVerifier::Check check = FileVerifier::Verify(c.file, c.size, c.sha256);
        EXPECT_EQ(check.outcome, c.outcome);
        EXPECT_EQ(check.reason, c.reason);
        const FileVerifier::Read read = FileVerifier::ReadVerified(c.file, c.size, c.sha256);
        EXPECT_EQ(read.check.outcome, c.outcome);
        EXPECT_EQ(read.check.reason, c.reason);
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.outcome == Outcome::Valid ? text : "");
    }
}

}  // namespace
}  // namespace quodra
