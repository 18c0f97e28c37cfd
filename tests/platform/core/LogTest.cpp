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
    EXPECT_EQ(outer.Messages(LogLevel::Info), (std::vector<std::string>{"before", "during", "after"}));
}

TEST(LogTest, FileGetsEveryLineWithItsLevelAndIsTruncatedOnOpen) {
    testing::TempDir dir;
    const std::filesystem::path path = dir.Write("game.log", "stale text\n");
    ASSERT_TRUE(Log::OpenFile(path));
    Log::Info("started");
    Log::Warning("low battery");
    Log::Error("no sound device");
    Log::CloseFile();
    Log::Info("not in the file");
    EXPECT_EQ(ReadFile(path), "info: started\nwarning: low battery\nerror: no sound device\n");
}

TEST(LogTest, FileThatCannotBeOpenedIsReportedAndTheLogGoesOn) {
    testing::TempDir dir;
    const std::filesystem::path path = dir.Path() / "missing-folder" / "game.log";
    LogCapture capture;
    EXPECT_FALSE(Log::OpenFile(path));
    Log::Info("still logging");
    EXPECT_EQ(capture.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "Cannot open the log file " + path.string()},
                                                        {LogLevel::Info, "still logging"}}));
}

TEST(LogTest, SilencedEchoStillReachesCaptures) {
    LogCapture capture;
    Log::SetEchoToStderr(false);
    Log::Error("quiet");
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
    for (std::thread& thread : threads) thread.join();
    Log::SetEchoToStderr(true);
    const std::vector<std::string> lines = capture.Messages(LogLevel::Info);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "thread " + std::to_string(t)), kLines);
}

}  // namespace
}  // namespace quodra
