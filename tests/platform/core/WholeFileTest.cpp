/*
 * Writes files into a temporary folder and reads them back whole, as text and as bytes, expecting
 * an empty optional where no file can be read.
 */
#include "platform/core/WholeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

TEST(WholeFileTest, ReadsEveryByteOfAFileLongerThanOneChunk) {
    testing::TempDir temp;
    std::string text(200000, 'q');
    text[70000] = '\0';  // binary content is kept as it is
    text.back() = '!';
    const auto file = temp.Write("long.bin", text);
    EXPECT_EQ(WholeFile::ReadText(file), text);
    const auto bytes = WholeFile::ReadBytes(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
    // An empty file is a successful read of an empty string, distinct from the nullopt of a failed
    // one.
    EXPECT_EQ(WholeFile::ReadText(temp.Write("empty", "")), std::string());
}

TEST(WholeFileTest, AMissingFileOrAFolderGivesNothing) {
    testing::TempDir temp;
    EXPECT_EQ(WholeFile::ReadText(temp.Path() / "absent"), std::nullopt);
    EXPECT_EQ(WholeFile::ReadBytes(temp.Path()), std::nullopt);
}

}  // namespace
}  // namespace quodra
