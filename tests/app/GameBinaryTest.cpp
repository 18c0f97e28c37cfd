// Runs the real game binary, as a player or CI would.
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>

namespace quodra {
namespace {

using testing::GameProcess;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GameBinaryTest, HeadlessRunExitsCleanlyWithNoErrorInItsLog) {
    GameProcess game;
    testing::TempDir dir;
    const auto log = dir.Path() / "game.log";
    const GameProcess::Result run = game.Run("--headless --frames 60 --fixed-dt 0.016 --data-dir '" +
                                             dir.Path().string() + "' --log-file '" + log.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // --data-dir holds both the preferences and the cache: nothing goes to the XDG folders.
    EXPECT_FALSE(std::filesystem::exists(game.Home() / "xdg-data"));
    EXPECT_FALSE(std::filesystem::exists(game.Home() / "xdg-cache"));
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("info: Quodra"), std::string::npos) << text;
    EXPECT_EQ(text.find("error:"), std::string::npos) << text;
    EXPECT_EQ(text.find("warning:"), std::string::npos) << text;
}

TEST(GameBinaryTest, ScreenshotFlagWritesTheLastFrameAsAPng) {
    GameProcess game;
    testing::TempDir dir;
    const auto shot = dir.Path() / "shot.png";
    const GameProcess::Result run = game.Run("--headless --frames 12 --fixed-dt 0.016 --window 320x200 --data-dir '" +
                                             dir.Path().string() + "' --screenshot '" + shot.string() + "'");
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

    // It shows the splash, dressed: pictures, not the plain colour the window opens with.
    const std::shared_ptr<Texture> frame = Texture::Load(shot);
    ASSERT_NE(frame, nullptr);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 200; y += 4)
        for (int x = 0; x < 320; x += 4) {
            const Color c = frame->GetPixel(x, y);
            colours.insert((std::uint32_t(c.r * 255) << 16) | (std::uint32_t(c.g * 255) << 8) | std::uint32_t(c.b * 255));
        }
    EXPECT_GT(colours.size(), 64u);
}

TEST(GameBinaryTest, FrameTimesFlagWritesOneLinePerFrame) {
    GameProcess game;
    testing::TempDir dir;
    const auto times = dir.Path() / "frames.csv";
    const GameProcess::Result run = game.Run("--headless --frames 40 --fixed-dt 0.016 --window 320x200 --data-dir '" +
                                             dir.Path().string() + "' --frame-times '" + times.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(ReadFile(times));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frame,ms,drawn,moment");
    int frames = 0, drawn = 0;
    while (std::getline(lines, line)) {
        int number = 0, wasDrawn = -1;
        double ms = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%d,", &number, &ms, &wasDrawn), 3) << line;
        EXPECT_EQ(line.back(), ',') << "the splash names no moment: " << line;
        EXPECT_EQ(number, ++frames);
        EXPECT_GT(ms, 0.0) << line;
        EXPECT_TRUE(wasDrawn == 0 || wasDrawn == 1) << line;
        drawn += wasDrawn;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_GT(drawn, 0);  // the splash is drawn
}

TEST(GameBinaryTest, TwoRunsOnOneDataFolderCountOneLaunchDayAndInstallOnce) {
    GameProcess game;
    testing::TempDir dir;
    const std::string args = "--headless --frames 12 --fixed-dt 0.016 --data-dir '" + dir.Path().string() + "'";
    const auto prefs = dir.Path() / "prefs.sqlite";
    const GameProcess::Result first = game.Run(args);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto installDate = PreferenceStore::Open(prefs)->Get("app.install.date");
    const auto lastLaunch = PreferenceStore::Open(prefs)->Get("app.launch.last.date");
    ASSERT_TRUE(installDate && lastLaunch) << first.output;

    const GameProcess::Result second = game.Run(args);
    ASSERT_EQ(second.status, 0) << second.output;
    const std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(prefs);
    EXPECT_EQ(store->Get("app.launch.days"), PreferenceStore::Value(1));
    EXPECT_EQ(store->Get("app.install.date"), installDate);
    EXPECT_EQ(store->Get("app.launch.last.date"), lastLaunch);
    const std::string version = store->GetString("app.install.version");
    EXPECT_FALSE(version.empty());
    EXPECT_NE(second.output.find("[KP] Installed version: " + version + "\n"), std::string::npos) << second.output;
}

// Without --data-dir the preferences go to the XDG data folder, or below HOME when it is
// not set or not an absolute path.
TEST(GameBinaryTest, WithoutADataDirThePreferencesGoToTheXdgDataFolder) {
    struct Case {
        const char* environment;
        const char* prefs;  // below the child's HOME
    };
    for (const Case& c : {Case{"", "xdg-data/quodra/prefs.sqlite"},
                          Case{"env -u XDG_DATA_HOME", ".local/share/quodra/prefs.sqlite"},
                          Case{"env XDG_DATA_HOME=relative/data", ".local/share/quodra/prefs.sqlite"}}) {
        SCOPED_TRACE(c.environment);
        GameProcess game;
        const GameProcess::Result run = game.Run("--headless --frames 12 --fixed-dt 0.016", c.environment);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::filesystem::path prefs = game.Home() / c.prefs;
        ASSERT_TRUE(std::filesystem::exists(prefs)) << run.output;
        EXPECT_TRUE(PreferenceStore::Open(prefs)->Get("app.install.date").has_value());
        EXPECT_FALSE(std::filesystem::exists(game.Home() / "relative"));
    }
}

TEST(GameBinaryTest, BadFlagsExitWithStatusTwoAndAClearMessage) {
    GameProcess game;
    for (const char* args : {"--bogus", "--frames 0", "--window 12", "--fixed-dt"}) {
        const GameProcess::Result run = game.Run(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.output.starts_with("quodra: ")) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(GameBinaryTest, VersionAndHelp) {
    GameProcess game;
    const GameProcess::Result version = game.Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.output.starts_with("quodra ")) << version.output;
    const GameProcess::Result help = game.Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(GameBinaryTest, WithoutADisplayItSaysSoInOneLineAndSuggestsHeadless) {
    GameProcess game;
    const GameProcess::Result run = game.Run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST(GameBinaryTest, OpensARealWindowUnderXvfb) {
    const bool installed = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    ASSERT_TRUE(installed) << "xvfb-run is not installed: tools/install-deps installs it (Debian packages "
                              "xvfb and xauth)";
    GameProcess game;
    testing::TempDir dir;
    const GameProcess::Result run = game.Run("--frames 30 --data-dir '" + dir.Path().string() + "'",
                                             "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER xvfb-run -a");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
}

// The size of a PNG, from its header chunk; 0 x 0 when the file is none.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::filesystem::path& file) {
    const std::string png = ReadFile(file);
    if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n") return {0, 0};
    auto be32 = [&png](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    return {be32(16), be32(20)};
}

// A player's window on a 1024 x 768 display: F11 (pressed by a script, through the input
// system as the key is) takes it full screen, the next start opens it so, and F11 again
// gives back the size it had.
TEST(GameBinaryTest, TheWindowOpensAsItWasLeftAndF11TogglesFullScreen) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed";
    const std::string xvfb = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1024x768x24'";
    GameProcess game;
    testing::TempDir dir;
    const auto f11 = dir.Write("f11.json", R"([{"action": "key", "at": 0.2, "key": "F11"}])");
    const auto shot = dir.Path() / "shot.png";
    const std::string common = "--frames 30 --fixed-dt 0.016 --data-dir '" + dir.Path().string() + "'";
    const std::string screenshot = " --screenshot '" + shot.string() + "'";
    const auto remembered = [&dir] {
        const auto store = PreferenceStore::Open(dir.Path() / "prefs.sqlite");
        return std::to_string(store->GetInt("desktop.window.width")) + "x" +
               std::to_string(store->GetInt("desktop.window.height")) +
               (store->GetInt("desktop.window.fullscreen", -1) == 1 ? " full" : " windowed");
    };

    GameProcess::Result run = game.Run(common + " --window 900x600 --script '" + f11.string() + "'", xvfb);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(remembered(), "900x600 full") << "the windowed size is kept under full screen";

    run = game.Run(common + screenshot, xvfb);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(shot), std::make_pair(1024u, 768u)) << "full screen again";

    run = game.Run(common + screenshot + " --script '" + f11.string() + "'", xvfb);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PngSize(shot), std::make_pair(900u, 600u));
    EXPECT_EQ(remembered(), "900x600 windowed");
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;

    // A size given on the command line wins over the remembered one, and the window is
    // remembered as that run left it.
    run = game.Run(common + " --window 640x400", xvfb);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(remembered(), "640x400 windowed");
}

}  // namespace
}  // namespace quodra
