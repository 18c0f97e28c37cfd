// Opening addresses the way the desktop game does: xdg-open found on the PATH, started
// without a shell, its exit status brought back to the main thread; and a headless host
// that only logs them and keeps a clipboard.
#include "platform/app/UrlOpener.h"

#include "platform/app/Clipboard.h"
#include "platform/app/GameHost.h"
#include "platform/core/Log.h"
#include "support/EnvironmentScope.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quodra {
namespace {

namespace fs = std::filesystem;

// A folder holding a script named xdg-open that writes its arguments, one a line, to
// "arguments" beside itself and exits with `status`.
fs::path FakeXdgOpen(const testing::TempDir& dir, int status) {
    // Only shell builtins: the PATH holds this folder alone.
    const std::string text = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/arguments\"\n"
                             "exit " + std::to_string(status) + "\n";
    const fs::path script = dir.Write("bin/xdg-open", text);
    chmod(script.c_str(), 0755);
    return script.parent_path();
}

struct Answer {
    std::optional<UrlOpenResult> result;
    std::thread::id thread;
};

// Opens url with the system's way and steps frames until it answers (a process has to
// end: real time, ten seconds at most).
Answer OpenAndWait(testing::TestRuntime& runtime, const std::string& url) {
    Answer answer;
    UrlOpener::Open(url, [&answer](const UrlOpenResult& result) {
        answer.result = result;
        answer.thread = std::this_thread::get_id();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer.result && std::chrono::steady_clock::now() < deadline) {
        runtime.Step();
        std::this_thread::yield();
    }
    return answer;
}

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = UrlOpener::SetHandler({}); }  // the system's
    void TearDown() override { UrlOpener::SetHandler(std::move(m_previous)); }

    testing::TestRuntime runtime;
    testing::TempDir dir;
    testing::EnvironmentScope environment;

private:
    UrlOpener::Handler m_previous;
};

#if defined(__linux__) && !defined(__ANDROID__)

TEST_F(UrlOpenerTest, XdgOpenGetsTheAddressAsOneArgumentUntouchedByAnyShell) {
    environment.Set("PATH", FakeXdgOpen(dir, 0).string());
    const std::string url = "https://quodra.example/a b?x=$(touch pwned)&y=`touch pwned`;touch pwned'\"";
    LogCapture log;
    const Answer answer = OpenAndWait(runtime, url);
    ASSERT_TRUE(answer.result);
    EXPECT_TRUE(answer.result->opened) << answer.result->error;
    EXPECT_EQ(answer.thread, std::this_thread::get_id());  // brought back to the main thread
    const fs::path bin = dir.Path() / "bin";
    std::ifstream arguments(bin / "arguments");
    std::vector<std::string> lines;
    for (std::string line; std::getline(arguments, line);) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{url});
    EXPECT_FALSE(fs::exists(bin / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(UrlOpenerTest, AMissingOrFailingXdgOpenIsAFailureThatNamesTheAddressAndWhy) {
    struct Case {
        const char* what;
        std::optional<int> status;  // none: no xdg-open on the PATH at all
        const char* error;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "xdg-open was not found"},
        {"nothing to open it with", 3, "xdg-open exited with status 3"},
        {"the opener failed", 4, "xdg-open exited with status 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir folder;
        const fs::path path = c.status ? FakeXdgOpen(folder, *c.status) : folder.Path();
        testing::EnvironmentScope scope;
        scope.Set("PATH", path.string());
        LogCapture log;
        const Answer answer = OpenAndWait(runtime, "mailto:support@quodra.example");
        ASSERT_TRUE(answer.result);
        EXPECT_FALSE(answer.result->opened);
        EXPECT_EQ(answer.result->error, c.error);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{
                                     {LogLevel::Error, std::string("[UrlOpener] Could not open "
                                                                   "'mailto:support@quodra.example': ") + c.error}}));
    }
}

TEST_F(UrlOpenerTest, TheAnswerOfARunningOpenerComesInALaterFrameNotDuringTheCall) {
    environment.Set("PATH", FakeXdgOpen(dir, 0).string());
    bool answered = false;
    UrlOpener::Open("https://quodra.example", [&answered](const UrlOpenResult&) { answered = true; });
    EXPECT_FALSE(answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answered && std::chrono::steady_clock::now() < deadline) runtime.Step();
    EXPECT_TRUE(answered);
}

#endif

TEST_F(UrlOpenerTest, AnEmptyAddressFailsAtOnceWithoutReachingTheOpener) {
    std::vector<std::string> reached;
    UrlOpener::SetHandler([&reached](std::string_view url, UrlOpener::Done finish) {
        reached.emplace_back(url);
        finish({true, {}});
    });
    LogCapture log;
    std::optional<UrlOpenResult> answer;
    UrlOpener::Open("", [&answer](const UrlOpenResult& result) { answer = result; });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->opened);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "[UrlOpener] Cannot open an empty address"}}));
}

// The host knows a headless run: nobody could see a browser, so addresses are only
// logged; the system's way is back once the host has gone. Its video subsystem also
// carries the clipboard.
TEST_F(UrlOpenerTest, AHeadlessHostOnlyLogsWhatWouldBeOpenedAndKeepsAClipboard) {
    environment.Set("PATH", dir.Path().string());  // an xdg-open here would fail: none is there
    {
        LaunchOptions options;
        options.headless = true;
        options.windowWidth = 64;
        options.windowHeight = 64;
        GameHost host(options);
        ASSERT_TRUE(host.Open("UrlOpenerTest")) << host.Error();
        LogCapture log;
        std::optional<UrlOpenResult> answer;
        UrlOpener::Open("https://quodra.example/terms", [&answer](const UrlOpenResult& result) { answer = result; });
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->opened);
        const LogEntry logged{LogLevel::Info, "[UrlOpener] Headless run, not opened: https://quodra.example/terms"};
        EXPECT_EQ(log.Entries(), std::vector<LogEntry>{logged});

        EXPECT_TRUE(Clipboard::SetText("support@quodra.example"));
        EXPECT_EQ(Clipboard::GetText(), "support@quodra.example");
    }
    std::string whyNot;
    EXPECT_FALSE(Clipboard::SetText("gone", &whyNot));
    EXPECT_FALSE(whyNot.empty());
#if defined(__linux__) && !defined(__ANDROID__)
    const Answer after = OpenAndWait(runtime, "https://quodra.example/terms");
    ASSERT_TRUE(after.result);
    EXPECT_EQ(after.result->error, "xdg-open was not found");
#endif
}

}  // namespace
}  // namespace quodra
