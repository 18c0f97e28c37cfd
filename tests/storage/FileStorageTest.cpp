/*
 * Tests saving a GameProgress as a JSON file under the data folder and loading it again, with
 * loads that end as read, missing, damaged or refused. The fixture points AppPaths at a subfolder
 * of a temporary folder; the tests put files in it or next to it, then compare the returned state,
 * the record pointer, the bytes on disk and the logged errors. A damaged or refused load gives its
 * reason both in the result and in the log, while a missing file is silent in both.
 */
#include "storage/FileStorage.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "storage/GameProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using State = FileStorage::State;

// The exact text written for a record in which level l1 of world w1 is complete. It is also
// planted outside the data folder, where a change to it would show.
constexpr const char* kRecordText = R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})";

// The data folder is a subfolder, so that a name leading out of it still lands in the test's own folder.
class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Data());
        AppPaths::Configure(Data());
    }
    // The setting outlives the fixture, so it is cleared here, before dir and the folder it named
    // go away.
    void TearDown() override { AppPaths::Configure(std::nullopt); }

    fs::path Data() const { return dir.Path() / "data"; }
    std::string Read(const fs::path& path) const {
        // Binary mode keeps the bytes as written. A file that cannot be opened reads as empty
        // text, which fails each comparison with kRecordText.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    testing::TempDir dir;
};

TEST_F(FileStorageTest, AMissingFileIsNoFileWithoutAnyLine) {
    LogCapture log;
    // The second name lacks its folders as well: that too counts as no file, not as a damaged one.
    for (const char* name : {"absent.json", "no/such/folder/absent.json"}) {
        const FileStorage::Loaded<GameProgress> loaded = FileStorage::GetObject<GameProgress>(name);
        EXPECT_EQ(loaded.state, State::NoFile) << name;
        EXPECT_EQ(loaded.record, nullptr) << name;
        EXPECT_TRUE(loaded.error.empty()) << name;
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FileStorageTest, ARecordIsWrittenAsJsonAndReadBack) {
    GameProgress progress;
    progress.MarkLevelAsComplete("w1", "l1");
    ASSERT_TRUE(FileStorage::SetObject("progress.json", progress));
    EXPECT_EQ(Read(Data() / "progress.json"), kRecordText);

    progress.MarkLevelAsComplete("w2", "l1");
    ASSERT_TRUE(FileStorage::SetObject("saves/progress.json", progress));  // a subfolder is made
    ASSERT_TRUE(FileStorage::SetObject("progress.json", progress));        // replaces the earlier text
    // Both files must hold the second world: one was overwritten with longer text, the other
    // needed its folder made first.
    for (const char* name : {"progress.json", "saves/progress.json"}) {
        const FileStorage::Loaded<GameProgress> loaded = FileStorage::GetObject<GameProgress>(name);
        ASSERT_EQ(loaded.state, State::Read) << name;
        ASSERT_NE(loaded.record, nullptr) << name;
        EXPECT_TRUE(loaded.record->HasCompletedLevel("w2", "l1")) << name;
        EXPECT_EQ(loaded.record->WorldProgressions().size(), 2u) << name;
    }
    EXPECT_FALSE(fs::exists(Data() / "progress.json.partial"));
}

// Something is there, but not the record: told apart from no file, with one error.
TEST_F(FileStorageTest, AFileThatIsNotTheRecordIsDamagedWithOneErrorNamingIt) {
    const struct {
        const char* name;
        void (*make)(const fs::path& path);
    } cases[] = {
        {"NotJson", [](const fs::path& path) { std::ofstream(path) << "{oops"; }},
        {"NotTheRecord", [](const fs::path& path) { std::ofstream(path) << R"({"m_worldProgressions":1})"; }},
        {"Empty", [](const fs::path& path) { std::ofstream(path).flush(); }},
        {"Folder", [](const fs::path& path) { fs::create_directories(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Data() / (std::string(c.name) + ".json");
        c.make(path);
        LogCapture log;
        const FileStorage::Loaded<GameProgress> loaded = FileStorage::GetObject<GameProgress>(path.filename().string());
        EXPECT_EQ(loaded.state, State::Damaged);
        EXPECT_EQ(loaded.record, nullptr);
        EXPECT_FALSE(loaded.error.empty());
        const auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The log line is the full path followed by the same reason the caller gets in
        // loaded.error.
        EXPECT_EQ(errors[0], "Cannot read " + path.string() + ": " + loaded.error);
    }
}

TEST_F(FileStorageTest, AnUnwritablePlaceFailsWithOneError) {
    // A regular file stands where the folder would have to be made, so the write fails whatever
    // permissions the user has.
    dir.Write("data/taken", "a file where a folder should be");
    LogCapture log;
    EXPECT_FALSE(FileStorage::SetObject("taken/progress.json", GameProgress()));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

// Names go through the content paths' check: none reaches a file outside the data folder,
// for reading or writing, even where one is there to be read.
TEST_F(FileStorageTest, NamesThatCouldLeadOutOfTheDataFolderAreRefused) {
    // Real records wait where the names that lead out would end up, so an unchecked name would
    // load one and give Read instead of Refused.
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "progress.json") << kRecordText;
    std::ofstream(dir.Path() / "progress.json") << kRecordText;
    fs::create_directory_symlink(outside, Data() / "escape");
    fs::create_symlink(outside / "progress.json", Data() / "leak.json");

    // The last four do not lead out, yet are refused as well: an empty name, a dot part, an empty
    // part and a backslash.
    const std::string names[] = {
        "../progress.json",
        "saves/../../progress.json",
        "../outside/progress.json",
        (dir.Path() / "progress.json").string(),  // absolute
        "escape/progress.json",                   // a folder link leading out
        "leak.json",                              // a file link leading out
        "",
        "./progress.json",
        "saves//progress.json",
        "saves\\progress.json",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        LogCapture log;
        const FileStorage::Loaded<GameProgress> loaded = FileStorage::GetObject<GameProgress>(name);
        EXPECT_EQ(loaded.state, State::Refused);
        EXPECT_EQ(loaded.record, nullptr);
        // An empty record, so that a write that got through would change the planted text compared
        // below.
        EXPECT_FALSE(FileStorage::SetObject(name, GameProgress()));
        const auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], "Refused the data file name '" + name + "': " + loaded.error);
        EXPECT_EQ(errors[1], errors[0]);
    }
    EXPECT_EQ(Read(outside / "progress.json"), kRecordText);
    EXPECT_EQ(Read(dir.Path() / "progress.json"), kRecordText);
    // A single entry means that no new or partial file was made beside the planted one.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quodra
