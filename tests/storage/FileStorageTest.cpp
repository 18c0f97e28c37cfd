#include "storage/FileStorage.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "storage/GameProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quodra {
namespace {

class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override { AppPaths::Configure(dir.Path()); }
    void TearDown() override { AppPaths::Configure(std::nullopt); }

    std::string Read(const std::string& name) const {
        std::ifstream file(dir.Path() / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    testing::TempDir dir;
};

TEST_F(FileStorageTest, AMissingFileGivesNullWithoutAnyLine) {
    LogCapture log;
    EXPECT_EQ(FileStorage::GetObject<GameProgress>("absent.json"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FileStorageTest, ARecordIsWrittenAsJsonAndReadBack) {
    GameProgress progress;
    progress.MarkLevelAsComplete("w1", "l1");
    ASSERT_TRUE(FileStorage::SetObject("progress.json", progress));
    EXPECT_EQ(Read("progress.json"), R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})");

    progress.MarkLevelAsComplete("w2", "l1");
    ASSERT_TRUE(FileStorage::SetObject("progress.json", progress));  // replaces the earlier text
    const auto read = FileStorage::GetObject<GameProgress>("progress.json");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->HasCompletedLevel("w2", "l1"));
    EXPECT_EQ(read->WorldProgressions().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "progress.json.partial"));
}

TEST_F(FileStorageTest, AFileThatIsNotTheRecordGivesNullAndOneErrorNamingIt) {
    for (const char* text : {"{oops", R"({"m_worldProgressions":1})"}) {
        dir.Write("bad.json", text);
        LogCapture log;
        EXPECT_EQ(FileStorage::GetObject<GameProgress>("bad.json"), nullptr) << text;
        const auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_TRUE(errors[0].starts_with("Cannot read " + (dir.Path() / "bad.json").string() + ": ")) << errors[0];
    }
}

TEST_F(FileStorageTest, AnUnwritablePlaceFailsWithOneError) {
    dir.Write("taken", "a file where a folder should be");
    LogCapture log;
    EXPECT_FALSE(FileStorage::SetObject("taken/progress.json", GameProgress()));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace quodra
