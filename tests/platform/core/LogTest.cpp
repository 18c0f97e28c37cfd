/*
 * Checks where log lines end up: in LogCapture objects, in an optional file, and on stderr, which
 * can be silenced. A LogCapture collects lines from its construction to its destruction, and
 * nested ones each receive the same line. OpenFile appends to a file until CloseFile, or refuses
 * with a reason that is either logged or handed to the caller. The log is reached through static
 * calls and shared by the whole process, so tests that change it put it back.
 */
#include "platform/core/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quodra {
namespace {

// Opened in binary so that line ends are compared as written. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LogTest, CaptureRecordsEveryLineWithItsLevelInOrder) {
    LogCapture capture;
    Log::Info("one");
    Log::Error("two");
    Log::Warning("three");
    Log::Write(LogLevel::Info, "four");
    EXPECT_EQ(capture.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "one"},
                                                        {LogLevel::Error, "two"},
                                                        {LogLevel::Warning, "three"},
                                                        {LogLevel::Info, "four"}}));
    EXPECT_EQ(capture.Messages(LogLevel::Info), (std::vector<std::string>{"one", "four"}));
    EXPECT_TRUE(capture.Messages(LogLevel::Warning) == std::vector<std::string>{"three"});
    capture.Clear();
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(LogTest, NestedCapturesEachSeeTheLinesOfTheirOwnLifetime) {
    LogCapture outer;
    Log::Info("before");
    {
        LogCapture inner;
        Log::Info("during");
        EXPECT_EQ(inner.Messages(LogLevel::Info), (std::vector<std::string>{"during"}));
    }
    Log::Info("after");
    // The inner capture does not take lines away from the outer one, which also has "during".
    EXPECT_EQ(outer.Messages(LogLevel::Info), (std::vector<std::string>{"before", "during", "after"}));
}

// A log file is only ever added to: what an earlier run (or anything else) wrote stays.
TEST(LogTest, FileGetsEveryLineWithItsLevelAfterWhatItHeld) {
    testing::TempDir dir;
    const std::filesystem::path path = dir.Write("game.log", "info: an earlier run\n");
    ASSERT_TRUE(Log::OpenFile(path));
    Log::Info("started");
    Log::Warning("low battery");
    Log::Error("no sound device");
    Log::CloseFile();
    Log::Info("not in the file");
    // A line in the file is the level in lower case, a colon, a space, the message and a newline.
    EXPECT_EQ(ReadFile(path), "info: an earlier run\ninfo: started\nwarning: low battery\nerror: no sound device\n");

    // This file does not exist yet: OpenFile creates it, though it does not create missing
    // folders, as the cases below show.
    ASSERT_TRUE(Log::OpenFile(dir.Path() / "new.log"));
    Log::Info("first line");
    Log::CloseFile();
    EXPECT_EQ(ReadFile(dir.Path() / "new.log"), "info: first line\n");
}

struct UnopenableLog {
    const char* name;
    const char* relative;  // below a folder holding the file "plain.txt" and the folder "folder"
    const char* reason;
};

class UnopenableLogTest : public ::testing::TestWithParam<UnopenableLog> {
protected:
    // GoogleTest builds a new fixture for each case, so no case sees files left by another.
    UnopenableLogTest() {
        m_dir.Write("plain.txt", "kept\n");
        std::filesystem::create_directory(m_dir.Path() / "folder");
    }
    std::filesystem::path Path() const { return m_dir.Path() / GetParam().relative; }

    testing::TempDir m_dir;
};

TEST_P(UnopenableLogTest, IsReportedWithTheReasonAndTheLogGoesOn) {
    // The expected message carries the full path and the system's reason, for example "(Is a
    // directory)" for the folder case.
    const std::string refusal = "Cannot open the log file " + Path().string() + " (" + GetParam().reason + ")";
    {
        LogCapture capture;
        EXPECT_FALSE(Log::OpenFile(Path()));
        Log::Info("still logging");
        EXPECT_EQ(capture.Entries(),
                  (std::vector<LogEntry>{{LogLevel::Error, refusal}, {LogLevel::Info, "still logging"}}));
    }
    // A caller that reports it itself gets the reason and nothing is logged.
    LogCapture capture;
    // Passing a string changes who reports: the reason goes there without the path, and the log
    // stays empty.
    std::string whyNot;
    EXPECT_FALSE(Log::OpenFile(Path(), &whyNot));
    EXPECT_EQ(whyNot, GetParam().reason);
    EXPECT_TRUE(capture.Entries().empty());
    // A refused open must not harm what is there, above all when plain.txt is itself part of the
    // path.
    EXPECT_EQ(ReadFile(m_dir.Path() / "plain.txt"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenableLogTest,
                         ::testing::Values(UnopenableLog{"MissingFolder", "missing/a.log", "No such file or directory"},
                                           UnopenableLog{"Folder", "folder", "Is a directory"},
                                           UnopenableLog{"BelowAFile", "plain.txt/a.log", "Not a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogTest, SilencedEchoStillReachesCaptures) {
    LogCapture capture;
    Log::SetEchoToStderr(false);
    Log::Error("quiet");
    // The switch outlives this test, so it is turned back on for the ones that follow.
    Log::SetEchoToStderr(true);
    EXPECT_EQ(capture.Messages(LogLevel::Error), (std::vector<std::string>{"quiet"}));
}

TEST(LogTest, LinesFromSeveralThreadsAreAllKept) {
    // Asset loads log from worker threads.
    LogCapture capture;
    Log::SetEchoToStderr(false);
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) Log::Info("thread " + std::to_string(t));
        });
    // Joined before the capture is read, so the 4 * 500 = 2000 lines are complete.
    for (std::thread& thread : threads) thread.join();
    Log::SetEchoToStderr(true);
    const std::vector<std::string> lines = capture.Messages(LogLevel::Info);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // Order between threads is left open. Whole messages are counted, so a lost or garbled line
    // would bring a thread's count below 500.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "thread " + std::to_string(t)), kLines);
}

}  // namespace
}  // namespace quodra
