#include "platform/app/LaunchFileCheck.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct FileCase {
    const char* name;
    std::string args;   // words without spaces; $ROOT is the fixture's folder
    std::string error;  // the whole refusal, $ROOT replaced; "" when the files may be used
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.args; }

std::string WithRoot(std::string text, const fs::path& root) {
    for (auto at = text.find("$ROOT"); at != std::string::npos; at = text.find("$ROOT", at))
        text.replace(at, 5, root.string());
    return text;
}

// A played data folder (a store, its write-ahead log, downloaded content) beside a text
// log, a picture, a program, an empty file, a folder, a pipe, a script and links to the store.
class LaunchFileCheckTest : public ::testing::TestWithParam<FileCase> {
protected:
    LaunchFileCheckTest() {
        const fs::path root = m_dir.Path();
        m_dir.Write("data/prefs.sqlite", "SQLite format 3\0\x10\0\x02\x02"s);
        m_dir.Write("data/prefs.sqlite-wal", "\x37\x7f\x06\x82\0\0\0\0"s);
        m_dir.Write("data/cache/remote/world.json", "{}");
        m_dir.Write("notes.log", "info: an earlier run\n");
        m_dir.Write("picture.png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s);
        m_dir.Write("program.bin", "\x7f" "ELF\x02\x01\x01\0\0\0"s);
        m_dir.Write("empty.file", "");
        m_dir.Write("script.json", "[]");
        fs::create_directory(root / "folder");
        ::mkfifo((root / "pipe").c_str(), 0600);
        fs::create_symlink(root / "data/prefs.sqlite", root / "link-to-store");
        fs::create_symlink("data/prefs.sqlite-journal", root / "link-to-journal");  // not there yet
        fs::create_hard_link(root / "data/prefs.sqlite", root / "hard-link");
    }

    LaunchFileCheck::GameFiles Game() const {
        return {.store = m_dir.Path() / "data/prefs.sqlite", .cacheFolder = m_dir.Path() / "data/cache"};
    }

    LaunchOptions Options() const {
        std::vector<std::string> words;
        std::istringstream in(WithRoot(GetParam().args, m_dir.Path()));
        for (std::string word; in >> word;) words.push_back(word);
        const LaunchOptions::Result parsed = LaunchOptions::Parse(words);
        EXPECT_EQ(parsed.error, "");
        return parsed.options;
    }

    testing::TempDir m_dir;
};

TEST_P(LaunchFileCheckTest, RefusesWhatTheGameMustNotWriteAndNamesIt) {
    EXPECT_EQ(LaunchFileCheck::Check(Options(), Game()), WithRoot(GetParam().error, m_dir.Path()));
}

const std::string kStore = "belongs to the preference store ($ROOT/data/prefs.sqlite)";
const std::string kBinary = "holds binary data, not a log (a log is only ever added to a text file)";

INSTANTIATE_TEST_SUITE_P(
    Accepted, LaunchFileCheckTest,
    ::testing::Values(FileCase{"NewLog", "--log-file $ROOT/new.log", ""},
                      FileCase{"RelativeNewLog", "--log-file new.log", ""},
                      FileCase{"TextLog", "--log-file $ROOT/notes.log", ""},
                      FileCase{"EmptyLog", "--log-file $ROOT/empty.file", ""},
                      FileCase{"DevNull", "--log-file /dev/null", ""},
                      FileCase{"LogBesideTheStore", "--log-file $ROOT/data/game.log", ""},
                      FileCase{"NewScreenshot", "--screenshot $ROOT/shot.png", ""},
                      FileCase{"ReplacedPng", "--screenshot $ROOT/picture.png", ""},
                      FileCase{"EmptyScreenshot", "--screenshot $ROOT/empty.file", ""},
                      FileCase{"NewFrameTimes", "--frame-times $ROOT/frames.csv", ""},
                      FileCase{"FrameTimesOverText", "--frame-times $ROOT/notes.log", ""},
                      FileCase{"DataDir", "--data-dir $ROOT/data", ""},
                      FileCase{"NewDataDir", "--data-dir $ROOT/new/deeper", ""},
                      FileCase{"ThreeFiles",
                               "--log-file $ROOT/notes.log --script $ROOT/script.json --screenshot $ROOT/s.png", ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Refused, LaunchFileCheckTest,
    ::testing::Values(
        FileCase{"LogIsTheStore", "--log-file $ROOT/data/prefs.sqlite",
                 "--log-file $ROOT/data/prefs.sqlite: " + kStore},
        FileCase{"LogIsTheStoreByAnotherPath", "--log-file $ROOT/folder/../data/./prefs.sqlite",
                 "--log-file $ROOT/folder/../data/./prefs.sqlite: " + kStore},
        FileCase{"LogIsTheWal", "--log-file $ROOT/data/prefs.sqlite-wal",
                 "--log-file $ROOT/data/prefs.sqlite-wal: " + kStore},
        FileCase{"LogLinksToTheStore", "--log-file $ROOT/link-to-store",
                 "--log-file $ROOT/link-to-store: " + kStore},
        FileCase{"LogLinksToAJournalToBe", "--log-file $ROOT/link-to-journal",
                 "--log-file $ROOT/link-to-journal: " + kStore},
        FileCase{"LogIsAHardLinkToTheStore", "--log-file $ROOT/hard-link", "--log-file $ROOT/hard-link: " + kStore},
        FileCase{"LogInTheCache", "--log-file $ROOT/data/cache/remote/world.json",
                 "--log-file $ROOT/data/cache/remote/world.json: is inside the game's cache folder ($ROOT/data/cache)"},
        FileCase{"LogIsAFolder", "--log-file $ROOT/folder", "--log-file $ROOT/folder: is a folder, not a file"},
        FileCase{"LogIsAPipe", "--log-file $ROOT/pipe",
                 "--log-file $ROOT/pipe: is not a file (a pipe, a socket or a device the game cannot write to)"},
        FileCase{"LogInAMissingFolder", "--log-file $ROOT/missing/game.log",
                 "--log-file $ROOT/missing/game.log: its folder $ROOT/missing does not exist"},
        FileCase{"LogBelowAFile", "--log-file $ROOT/notes.log/game.log",
                 "--log-file $ROOT/notes.log/game.log: $ROOT/notes.log is not a folder"},
        FileCase{"LogIsAProgram", "--log-file $ROOT/program.bin",
                 "--log-file $ROOT/program.bin: " + kBinary},
        FileCase{"LogIsAPicture", "--log-file $ROOT/picture.png",
                 "--log-file $ROOT/picture.png: " + kBinary},
        FileCase{"ScreenshotIsTheStore", "--screenshot $ROOT/link-to-store",
                 "--screenshot $ROOT/link-to-store: " + kStore},
        FileCase{"ScreenshotIsText", "--screenshot $ROOT/notes.log",
                 "--screenshot $ROOT/notes.log: is not a PNG picture (the screenshot replaces only a PNG)"},
        FileCase{"ScreenshotIsAFolder", "--screenshot $ROOT/folder",
                 "--screenshot $ROOT/folder: is a folder, not a file"},
        FileCase{"ScreenshotInAMissingFolder", "--screenshot $ROOT/shots/last.png",
                 "--screenshot $ROOT/shots/last.png: its folder $ROOT/shots does not exist"},
        FileCase{"FrameTimesIsTheStore", "--frame-times $ROOT/data/prefs.sqlite",
                 "--frame-times $ROOT/data/prefs.sqlite: " + kStore},
        FileCase{"FrameTimesOverAPicture", "--frame-times $ROOT/picture.png",
                 "--frame-times $ROOT/picture.png: holds binary data (the frame times replace only a text file)"},
        FileCase{"FrameTimesAreTheScreenshot", "--screenshot $ROOT/s.png --frame-times $ROOT/s.png",
                 "--screenshot and --frame-times name the same file ($ROOT/s.png)"},
        FileCase{"DataDirIsAFile", "--data-dir $ROOT/notes.log", "--data-dir $ROOT/notes.log: is not a folder"},
        FileCase{"DataDirBelowAFile", "--data-dir $ROOT/notes.log/data",
                 "--data-dir $ROOT/notes.log/data: cannot be created: $ROOT/notes.log is not a folder"},
        FileCase{"LogIsTheScript", "--log-file $ROOT/script.json --script $ROOT/script.json",
                 "--log-file and --script name the same file ($ROOT/script.json)"},
        FileCase{"ScreenshotIsTheLog", "--log-file $ROOT/new.log --screenshot $ROOT/new.log",
                 "--log-file and --screenshot name the same file ($ROOT/new.log)"},
        FileCase{"LogIsTheScriptByAnotherPath", "--script $ROOT/script.json --log-file $ROOT/folder/../script.json",
                 "--log-file and --script name the same file ($ROOT/folder/../script.json)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Permissions do not hold back root, so this runs only as another user.
TEST(LaunchFileCheckTest, AFolderTheGameMayNotWriteIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    testing::TempDir dir;
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    LaunchOptions options;
    options.logFile = locked / "game.log";
    const LaunchFileCheck::GameFiles game{.store = dir.Path() / "prefs.sqlite", .cacheFolder = dir.Path() / "cache"};
    EXPECT_EQ(LaunchFileCheck::Check(options, game),
              "--log-file " + options.logFile->string() + ": cannot be created in " + locked.string() +
                  " (Permission denied)");
    options = {};
    options.dataDir = locked / "data";
    EXPECT_EQ(LaunchFileCheck::Check(options, game), "--data-dir " + options.dataDir->string() +
                                                         ": cannot be created in " + locked.string() +
                                                         " (Permission denied)");
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace quodra
