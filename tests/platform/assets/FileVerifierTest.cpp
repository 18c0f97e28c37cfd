/*
 * Checks that verifying a file and reading it verified agree on the outcome and the reason, for
 * one valid file and for several ways a file can differ from its listing. A single table drives
 * both calls: each row gives a path with the size and hash listed for it, and the loop compares
 * what Verify and ReadVerified report. The bytes come back only with a valid outcome.
 */
#include "platform/assets/FileVerifier.h"
#include "platform/assets/Sha256.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

using Outcome = FileVerifier::Outcome;

TEST(FileVerifierTest, OnlyAFileOfTheListedSizeAndHashIsValidAndOnlyThenAreItsBytesGiven) {
    testing::TempDir temp;
    const std::string text = "forest fox";
    const std::string hash = Sha256::Of(text);
    const auto file = temp.Write("fox.json", text);
    std::filesystem::create_directory(temp.Path() / "folder");

    // The hash's hex digits compare without regard to case. The cast to unsigned char is needed
    // because std::toupper is undefined for a negative char.
    std::string upper = hash;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The text is 10 bytes, so listing 11 gives the wrong-size reason with both numbers. "forest
    // cat" is also 10 bytes long, so that row passes the size check and only the hash can tell the
    // contents apart.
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
        {"other contents", file, text.size(), Sha256::Of("forest cat"), Outcome::WrongHash,
         "its SHA-256 is " + hash + ", the catalogue says " + Sha256::Of("forest cat")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileVerifier::Check check = FileVerifier::Verify(c.file, c.size, c.sha256);
        EXPECT_EQ(check.outcome, c.outcome);
        EXPECT_EQ(check.reason, c.reason);
        const FileVerifier::Read read = FileVerifier::ReadVerified(c.file, c.size, c.sha256);
        EXPECT_EQ(read.check.outcome, c.outcome);
        EXPECT_EQ(read.check.reason, c.reason);
        // Outside the valid row the expected bytes are empty, so a file with the wrong hash must
        // not leak its contents to the caller.
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.outcome == Outcome::Valid ? text : "");
    }
}

}  // namespace
}  // namespace quodra
