// The real game binary given command lines it must refuse: wrong flags, files it must not
// write, folders that are not there, broken or hostile scripts. Each is refused with exit
// status 2 and one line on stderr before anything is created or opened, in a fresh home
// and in one where the game has already played: no folder or file appears, and the store
// and every other file stay byte for byte as they were.
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::GameProcess;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using Snapshot = std::map<std::string, std::string>;

// Every entry below root: what it is, and a file's bytes.
Snapshot SnapshotOf(const fs::path& root) {
    Snapshot entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "folder";
        else if (entry.is_regular_file())
            entries[name] = "file: " + ReadFile(entry.path());
        else
            entries[name] = "special";
    }
    return entries;
}

// What appeared, went or changed between two snapshots, by name (the bytes of a store are
// no reading).
std::vector<std::string> Changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> changes;
    for (const auto& [name, what] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            changes.push_back(name + " appeared");
        else if (was->second != what)
            changes.push_back(name + " changed");
    }
    for (const auto& [name, what] : before)
        if (!after.contains(name)) changes.push_back(name + " went");
    return changes;
}

struct Refusal {
    const char* name;
    std::string args;      // $F: the fixtures' folder, outside the game's home; $STORE: its store
    std::string mentions;  // in the one line the game writes
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.args; }

// The files the command lines name, outside the game's home.
class Fixtures {
public:
    Fixtures() {
        const fs::path root = m_dir.Path();
        m_dir.Write("good.json", R"([{"action": "tap", "at": 1, "x": 10, "y": 10}])");
        m_dir.Write("bad.json", "[\n{\"action\": \"tap\", \"at\": 1}\n]");
        m_dir.Write("trailing.json", "[{\"action\": \"tap\", \"at\": 1, \"x\": 10, \"y\": 10}]\n\0[]"s);
        m_dir.Write("notes.txt", "kept as it is\n");
        m_dir.Write("binary.bin", "\x7f" "ELF\x02\x01\x01\0\0\0"s);
        std::ofstream(root / "huge.json") << "[";
        fs::resize_file(root / "huge.json", 17u << 20);  // sparse: nothing written
        fs::create_directory(root / "folder");
        ::mkfifo((root / "pipe").c_str(), 0600);
    }
    const fs::path& Path() const { return m_dir.Path(); }

private:
    testing::TempDir m_dir;
};

std::string Substituted(std::string text, const fs::path& fixtures, const fs::path& store) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"$F", fixtures.string()},
                                   std::pair<std::string, std::string>{"$STORE", store.string()}})
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// The parameter's second half: whether the game has played in its home before.
class RefusedCommandLineTest : public ::testing::TestWithParam<std::tuple<Refusal, bool>> {};

TEST_P(RefusedCommandLineTest, ExitsWithStatusTwoAndOneLineBeforeTouchingAnything) {
    const auto& [refusal, played] = GetParam();
    GameProcess game;
    Fixtures fixtures;
    const fs::path store = game.Home() / "xdg-data/quodra/prefs.sqlite";
    if (played) {
        const GameProcess::Result first = game.Run("--headless --frames 2");
        ASSERT_EQ(first.status, 0) << first.output;
        ASSERT_TRUE(fs::exists(store)) << first.output;
    }
    const Snapshot homeBefore = SnapshotOf(game.Home());
    const Snapshot fixturesBefore = SnapshotOf(fixtures.Path());

    // Were the line taken, the run would end after one frame rather than wait for a window.
    const GameProcess::Result run =
        game.Run("--headless --frames 1 " + Substituted(refusal.args, fixtures.Path(), store));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(run.output.starts_with("quodra: ")) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(Substituted(refusal.mentions, fixtures.Path(), store)), std::string::npos)
        << run.output;
    EXPECT_EQ(Changes(homeBefore, SnapshotOf(game.Home())), std::vector<std::string>{}) << "in the game's home";
    EXPECT_EQ(Changes(fixturesBefore, SnapshotOf(fixtures.Path())), std::vector<std::string>{}) << "in $F";
    if (!played) EXPECT_FALSE(fs::exists(game.Home() / "xdg-data")) << run.output;
}

const Refusal kRefusals[] = {
    // Flags.
    {"UnknownFlag", "--log-file $F/new.log --bogus", "unknown option '--bogus'"},
    {"BadNumber", "--log-file $F/new.log --fixed-dt 0", "--fixed-dt takes seconds"},
    {"UnknownLocale", "--log-file $F/new.log --locale Elvish", "--locale takes a language name"},
    {"FlagGivenTwice", "--log-file $F/a.log --log-file=$F/b.log", "--log-file is given twice"},
    {"FlagWhereAValueShouldBe", "--log-file --fullscreen", "--log-file needs a value (got the option '--fullscreen')"},
    {"ContentUrlWithAPassword", "--log-file $F/new.log --content-url https://u:secret@example.org",
     "no user or password"},
    // The log.
    {"LogIsTheStore", "--log-file $STORE", "--log-file $STORE: belongs to the preference store"},
    {"LogIsAFolder", "--log-file $F/folder", "--log-file $F/folder: is a folder"},
    {"LogInAMissingFolder", "--log-file $F/missing/game.log", "its folder $F/missing does not exist"},
    {"LogIsAPipe", "--log-file $F/pipe", "--log-file $F/pipe: is not a file"},
    {"LogIsAProgram", "--log-file $F/binary.bin", "--log-file $F/binary.bin: holds binary data"},
    {"LogIsTheScript", "--script $F/good.json --log-file $F/good.json", "--log-file and --script name the same file"},
    // Scripts.
    {"MissingScript", "--log-file $F/new.log --script $F/missing.json", "input script $F/missing.json: file not found"},
    {"BrokenScript", "--log-file $F/new.log --script $F/bad.json", "input script $F/bad.json:2: \"tap\" needs"},
    {"ScriptWithTrailingBytes", "--log-file $F/new.log --script $F/trailing.json",
     "input script $F/trailing.json:2: trailing bytes after the list of actions"},
    {"HugeScript", "--log-file $F/new.log --script $F/huge.json", "bytes; a script holds at most"},
    {"ScriptIsAFolder", "--log-file $F/new.log --script $F/folder", "input script $F/folder: is not a file"},
    // The screenshot and the data folder.
    {"ScreenshotInAMissingFolder", "--log-file $F/new.log --screenshot $F/shots/last.png",
     "its folder $F/shots does not exist"},
    {"ScreenshotOverText", "--screenshot $F/notes.txt", "--screenshot $F/notes.txt: is not a PNG picture"},
    {"ScreenshotIsTheStore", "--screenshot $STORE", "--screenshot $STORE: belongs to the preference store"},
    {"DataDirIsAFile", "--log-file $F/new.log --data-dir $F/notes.txt", "--data-dir $F/notes.txt: is not a folder"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLineTest,
                         ::testing::Combine(::testing::ValuesIn(kRefusals), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "InAPlayedHome" : "InAFreshHome");
                         });

// What a command line that is taken does with a log that is already there: adds to it.
TEST(GameBinaryFaultTest, AnExistingLogIsAddedToNeverReplaced) {
    GameProcess game;
    testing::TempDir dir;
    const fs::path log = dir.Write("game.log", "info: an earlier run\n");
    const GameProcess::Result run = game.Run("--headless --frames 2 --log-file '" + log.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string text = ReadFile(log);
    EXPECT_TRUE(text.starts_with("info: an earlier run\ninfo: ")) << text;
    EXPECT_NE(text.find("info: Quodra"), std::string::npos) << text;
}

}  // namespace
}  // namespace quodra
