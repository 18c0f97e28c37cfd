#include "platform/app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quodra {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchOptionsTest, DefaultsWithNoArguments) {
    const LaunchOptions::Result r = LaunchOptions::Parse({});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, 1280);
    EXPECT_EQ(r.options.windowHeight, 720);
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.frames);
    EXPECT_FALSE(r.options.fixedDeltaTime);
    EXPECT_FALSE(r.options.dataDir);
}

TEST(LaunchOptionsTest, EveryFlagIsRead) {
    const LaunchOptions::Result r =
        LaunchOptions::Parse({"--window", "800x600", "--fullscreen", "--headless", "--frames", "600", "--fixed-dt",
                              "0.016", "--data-dir", "/tmp/q", "--log-file=/tmp/q.log", "--version"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.windowWidth, 800);
    EXPECT_EQ(r.options.windowHeight, 600);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 600);
    EXPECT_DOUBLE_EQ(*r.options.fixedDeltaTime, 0.016);
    EXPECT_EQ(r.options.dataDir, std::filesystem::path("/tmp/q"));
    EXPECT_EQ(r.options.logFile, std::filesystem::path("/tmp/q.log"));
    EXPECT_TRUE(r.options.showVersion);
}

struct BadCommandLine {
    Args args;
    std::string mentions;
};

void PrintTo(const BadCommandLine& c, std::ostream* out) {
    for (const std::string& arg : c.args) *out << "'" << arg << "' ";
}

class BadCommandLineTest : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLineTest, NamesTheProblem) {
    const LaunchOptions::Result r = LaunchOptions::Parse(GetParam().args);
    EXPECT_NE(r.error.find(GetParam().mentions), std::string::npos) << "gave: " << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(BadCommandLine{{"--bogus"}, "unknown option '--bogus'"},
                      BadCommandLine{{"headless"}, "unknown option 'headless'"},
                      BadCommandLine{{"--frames"}, "--frames needs a value"},
                      BadCommandLine{{"--frames", "0"}, "--frames takes a whole number"},
                      BadCommandLine{{"--frames", "ten"}, "--frames takes a whole number"},
                      BadCommandLine{{"--frames", "10x"}, "--frames takes a whole number"},
                      BadCommandLine{{"--fixed-dt", "-1"}, "--fixed-dt takes seconds"},
                      BadCommandLine{{"--fixed-dt", "0"}, "--fixed-dt takes seconds"},
                      BadCommandLine{{"--fixed-dt", "nan"}, "--fixed-dt takes seconds"},
                      BadCommandLine{{"--window", "800"}, "--window takes WIDTHxHEIGHT"},
                      BadCommandLine{{"--window", "0x600"}, "--window takes WIDTHxHEIGHT"},
                      BadCommandLine{{"--window", "-5x600"}, "--window takes WIDTHxHEIGHT"},
                      BadCommandLine{{"--headless=yes"}, "unknown option '--headless=yes'"},
                      BadCommandLine{{"--data-dir", ""}, "--data-dir takes a folder"},
                      // Language names are the localizer's codes, exactly.
                      BadCommandLine{{"--locale", "french"}, "--locale takes a language name"},
                      BadCommandLine{{"--locale", "fr_FR"}, "--locale takes a language name"},
                      BadCommandLine{{"--locale=Klingon"}, "(got 'Klingon')"},
                      // A level is named by its world and its own id.
                      BadCommandLine{{"--level", "cow"}, "--level takes a world and one of its levels"},
                      BadCommandLine{{"--level", "/cow"}, "--level takes a world and one of its levels"},
                      BadCommandLine{{"--level", "farm/"}, "--level takes a world and one of its levels"},
                      BadCommandLine{{"--level", "farm/cow/1"}, "--level takes a world and one of its levels"},
                      // A flag given twice would leave one of its values unused.
                      BadCommandLine{{"--frames", "10", "--frames", "20"}, "--frames is given twice"},
                      BadCommandLine{{"--log-file", "a.log", "--log-file=b.log"}, "--log-file is given twice"},
                      // A flag where a value should be: the value is missing, not named "--headless".
                      BadCommandLine{{"--log-file", "--headless"},
                                     "--log-file needs a value (got the option '--headless')"},
                      BadCommandLine{{"--script", "--frames", "3"},
                                     "--script needs a value (got the option '--frames')"}));

TEST(LaunchOptionsTest, ScreenshotTakesAFile) {
    EXPECT_EQ(LaunchOptions::Parse({"--screenshot", "/tmp/last.png"}).options.screenshot,
              std::filesystem::path("/tmp/last.png"));
    EXPECT_FALSE(LaunchOptions::Parse({}).options.screenshot);
    EXPECT_NE(LaunchOptions::Parse({"--screenshot="}).error.find("--screenshot takes a file name"), std::string::npos);
}

TEST(LaunchOptionsTest, LocaleTakesALanguageName) {
    EXPECT_EQ(LaunchOptions::Parse({"--locale", "ChineseTraditional"}).options.locale,
              SystemLanguage::ChineseTraditional);
    EXPECT_EQ(LaunchOptions::Parse({"--locale=Unknown"}).options.locale, SystemLanguage::Unknown);
    EXPECT_FALSE(LaunchOptions::Parse({}).options.locale);
}

TEST(LaunchOptionsTest, LevelTakesAWorldAndALevel) {
    EXPECT_EQ(LaunchOptions::Parse({"--level", "farm/cow"}).options.level, "farm/cow");
    EXPECT_FALSE(LaunchOptions::Parse({}).options.level);
}

TEST(LaunchOptionsTest, ScriptTakesAFile) {
    EXPECT_EQ(LaunchOptions::Parse({"--script", "demo.json"}).options.script, std::filesystem::path("demo.json"));
    EXPECT_FALSE(LaunchOptions::Parse({}).options.script);
    EXPECT_NE(LaunchOptions::Parse({"--script="}).error.find("--script takes a file name"), std::string::npos);
}

TEST(LaunchOptionsTest, ContentUrlTakesAWebAddressWithoutCredentials) {
    struct Case {
        std::string value;
        std::string expected;  // the address kept, or "" when refused
        std::string mentions;  // in the refusal
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
        {"https://cdn.example.org/quodra/", "https://cdn.example.org/quodra", ""},
        {"ftp://example.org", "", "http:// or https://"},
        {"http://", "", "http:// or https://"},
        {"example.org", "", "http:// or https://"},
        {"http://exa mple.org", "", "http:// or https://"},
        {"https://user:secret@example.org/x", "", "no user or password"},
    };
    for (const Case& c : cases) {
        const LaunchOptions::Result r = LaunchOptions::Parse({"--content-url", c.value});
        if (c.expected.empty()) {
            EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.value << " gave: " << r.error;
            EXPECT_EQ(r.error.find("secret"), std::string::npos) << "an address is never echoed: " << r.error;
            EXPECT_FALSE(r.options.contentUrl);
        } else {
            EXPECT_EQ(r.error, "") << c.value;
            EXPECT_EQ(r.options.contentUrl, c.expected);
        }
    }
    EXPECT_FALSE(LaunchOptions::Parse({}).options.contentUrl);
}

// Only a command line that names the window keeps the remembered one from being used.
TEST(LaunchOptionsTest, TheWindowCountsAsGivenWithWindowOrFullscreen) {
    const struct {
        Args args;
        bool given;
    } cases[] = {
        {{}, false},
        {{"--window", "800x600"}, true},
        {{"--window=800x600"}, true},
        {{"--fullscreen"}, true},
        {{"--headless", "--frames", "10"}, false},
    };
    for (const auto& c : cases) {
        const LaunchOptions::Result r = LaunchOptions::Parse(c.args);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.options.windowGiven, c.given) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace quodra
