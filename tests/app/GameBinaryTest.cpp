// Runs the real game binary, as a player or CI would.
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quodra {
namespace {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

RunResult RunGame(const std::string& args, const std::string& environment = "") {
    const std::string command = environment + " '" QUODRA_GAME_BINARY "' " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GameBinaryTest, HeadlessRunExitsCleanlyWithNoErrorInItsLog) {
    testing::TempDir dir;
    const auto log = dir.Path() / "game.log";
    const RunResult run = RunGame("--headless --frames 60 --fixed-dt 0.016 --data-dir '" + dir.Path().string() +
                                  "' --log-file '" + log.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("info: Quodra"), std::string::npos) << text;
    EXPECT_EQ(text.find("error:"), std::string::npos) << text;
    EXPECT_EQ(text.find("warning:"), std::string::npos) << text;
}

TEST(GameBinaryTest, ScreenshotFlagWritesTheLastFrameAsAPng) {
    testing::TempDir dir;
    const auto shot = dir.Path() / "shot.png";
    const RunResult run = RunGame("--headless --frames 3 --window 320x200 --data-dir '" + dir.Path().string() +
                                  "' --screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string png = ReadFile(shot);
    ASSERT_GE(png.size(), 24u) << run.output;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The header chunk holds the width and height, big-endian.
    auto be32 = [&png](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 200u);

    // It shows the first scene: its background in a corner, its title across the middle.
    const std::shared_ptr<Texture> frame = Texture::Load(shot);
    ASSERT_NE(frame, nullptr);
    const Color corner = frame->GetPixel(2, 2);
    int differing = 0;
    for (int x = 0; x < 320; ++x) differing += frame->GetPixel(x, 100) == corner ? 0 : 1;
    EXPECT_GT(corner.r, 0.9f);
    EXPECT_GT(differing, 40);
}

TEST(GameBinaryTest, TwoRunsOnOneDataFolderCountOneLaunchDayAndInstallOnce) {
    testing::TempDir dir;
    const std::string args = "--headless --frames 10 --data-dir '" + dir.Path().string() + "'";
    const auto prefs = dir.Path() / "prefs.sqlite";
    const RunResult first = RunGame(args);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto installDate = PreferenceStore::Open(prefs)->Get("app.install.date");
    const auto lastLaunch = PreferenceStore::Open(prefs)->Get("app.launch.last.date");
    ASSERT_TRUE(installDate && lastLaunch) << first.output;

    const RunResult second = RunGame(args);
    ASSERT_EQ(second.status, 0) << second.output;
    const std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(prefs);
    EXPECT_EQ(store->Get("app.launch.days"), PreferenceStore::Value(1));
    EXPECT_EQ(store->Get("app.install.date"), installDate);
    EXPECT_EQ(store->Get("app.launch.last.date"), lastLaunch);
    const std::string version = store->GetString("app.install.version");
    EXPECT_FALSE(version.empty());
    EXPECT_NE(second.output.find("[KP] Installed version: " + version + "\n"), std::string::npos) << second.output;
}

TEST(GameBinaryTest, BadFlagsExitWithStatusTwoAndAClearMessage) {
    for (const char* args : {"--bogus", "--frames 0", "--window 12", "--fixed-dt"}) {
        const RunResult run = RunGame(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.output.starts_with("quodra: ")) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(GameBinaryTest, VersionAndHelp) {
    const RunResult version = RunGame("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("quodra ")) << version.output;
    const RunResult help = RunGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(GameBinaryTest, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
    const RunResult run = RunGame("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST(GameBinaryTest, OpensARealWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testing::TempDir dir;
    const RunResult run = RunGame("--frames 30 --data-dir '" + dir.Path().string() + "'",
                                  "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER xvfb-run -a");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace quodra
