/*
 * Checks the application's small static services: identifiers, URL escaping, the clock, pause and
 * resume events, and what the build says about itself and its installer. Tests that change shared
 * state put it back: the clock fixture clears the fixed time and restores TZ, and the pause test
 * starts from running and removes its handlers. The installer test works on package lists written
 * to a temporary directory, so it does not depend on the machine's own packages.
 */
#include "platform/app/AppEvents.h"
#include "platform/app/AppInfo.h"
#include "platform/app/Guid.h"
#include "platform/app/SystemClock.h"
#include "platform/app/UrlEscape.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quodra {
namespace {

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(GuidTest, IsAVersion4UuidInLowerCaseHex) {
    std::set<std::string> seen;
    // One set for each of the 36 positions, collecting the characters seen there over all rounds.
    // With 2000 rounds, a digit missing by pure chance is practically impossible.
    std::vector<std::set<char>> digitsAt(36);
    for (int i = 0; i < 2000; ++i) {
        const std::string guid = Guid::New();
        // Asserted because the fixed positions below, up to 23, and the 36 sets are indexed on the
        // strength of it.
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (std::size_t p = 0; p < guid.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                ASSERT_EQ(guid[p], '-') << guid;
            } else {
                ASSERT_TRUE(IsLowerHex(guid[p])) << guid;
            }
            digitsAt[p].insert(guid[p]);
        }
        // Position 14 opens the third group and holds the version, 4. Position 19 opens the fourth
        // and holds the variant, whose top two bits are 10, which leaves 8, 9, a and b.
        ASSERT_EQ(guid[14], '4') << guid;
        ASSERT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 2000u);
    // Every random digit takes all its values, so no byte is stuck or lost.
    for (std::size_t p = 0; p < 36; ++p) {
        // The four dashes and the version digit never vary, so they are left out of the count.
        if (p == 8 || p == 13 || p == 14 || p == 18 || p == 23) continue;
        EXPECT_EQ(digitsAt[p].size(), p == 19 ? 4u : 16u) << "digit " << p;
    }
}

TEST(UrlEscapeTest, KeepsLettersDigitsAndThreeMarksAndEncodesEveryOtherByte) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // A space becomes "+", so a real plus has to become %2B. Escaping goes byte by byte over
    // UTF-8: the accented e is two bytes and gives %C3%A9. The last case passes its length
    // explicitly, because a string built from the bare literal would end at the zero byte.
    const std::vector<Case> cases{
        {"", ""},
        {"AZaz09-_.", "AZaz09-_."},
        {"two words", "two+words"},
        {"1+1", "1%2B1"},
        {"<BR>", "%3CBR%3E"},
        {"caf\u00e9", "caf%C3%A9"},
        {"\U0001F9E9", "%F0%9F%A7%A9"},
        {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
        {"~*'()!%", "%7E%2A%27%28%29%21%25"},
        {"line\r\nbreak", "line%0D%0Abreak"},
        {std::string("\x00\xff", 2), "%00%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEscape::Escape(c.text), c.escaped) << c.text;
}

class SystemClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // The value is copied, since a later setenv may invalidate the pointer. An unset TZ is
        // kept apart from an empty one, so that TearDown can remove the variable again.
        m_zone = zone ? std::optional<std::string>(zone) : std::nullopt;
    }
    void TearDown() override {
        SystemClock::SetNowForTests(std::nullopt);
        if (m_zone) {
            setenv("TZ", m_zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library read TZ again; without it later tests could keep the zone of this
        // one.
        tzset();
    }
    // Zone texts follow the POSIX form, where the sign is reversed: "CET-1" is one hour ahead of
    // UTC.
    static void UseZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

    std::optional<std::string> m_zone;
};

TEST_F(SystemClockTest, AFixedNowDrivesEveryReading) {
    using namespace std::chrono;
    // 2024-02-29 23:30:15.750 UTC
    const SystemClock::TimePoint fixed = sys_days{year{2024} / February / 29} + hours{23} + minutes{30} +
                                         seconds{15} + milliseconds{750};
    SystemClock::SetNowForTests(fixed);
    EXPECT_EQ(SystemClock::Now(), fixed);
    // The day begins at 1709164800, and 23:30:15 adds 84615 seconds; the 750 milliseconds are
    // dropped.
    EXPECT_EQ(SystemClock::UnixSecondsNow(), 1709249415);

    UseZone("UTC0");
    std::tm local = SystemClock::LocalNow();
    EXPECT_EQ(local.tm_year + 1900, 2024);
    // Months count from 0 in std::tm, so 1 is February.
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 29);
    EXPECT_EQ(local.tm_hour, 23);
    EXPECT_EQ(local.tm_min, 30);
    EXPECT_EQ(local.tm_sec, 15);

    // One hour east of UTC it is already the next day, the first of March.
    UseZone("CET-1");
    local = SystemClock::LocalNow();
    EXPECT_EQ(local.tm_mon, 2);
    EXPECT_EQ(local.tm_mday, 1);
    EXPECT_EQ(local.tm_hour, 0);
}

TEST_F(SystemClockTest, SecondsBeforeTheEpochRoundDown) {
    SystemClock::SetNowForTests(SystemClock::TimePoint{} - std::chrono::milliseconds(500));
    // Half a second before the epoch is -0.5 s, which rounds down to -1; cutting off the fraction
    // would give 0.
    EXPECT_EQ(SystemClock::UnixSecondsNow(), -1);
}

TEST_F(SystemClockTest, WithoutAFixedNowItIsTheSystemClock) {
    // Fixing the time at the epoch first shows that clearing works: a leftover value would read as
    // 1970 and fall before the lower bound.
    SystemClock::SetNowForTests(SystemClock::TimePoint{});
    SystemClock::SetNowForTests(std::nullopt);
    const auto before = std::chrono::system_clock::now();
    const SystemClock::TimePoint now = SystemClock::Now();
    const auto after = std::chrono::system_clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(AppEventsTest, PauseAndResumeAlternateWhateverThePlatformRepeats) {
    AppEvents::NotifyResumed();  // whatever an earlier test left, start running
    std::string raised;
    std::vector<bool> pausedDuringPause;
    const EventToken pause = AppEvents::OnPause.Subscribe([&] {
        raised += 'P';
        // Read inside the handler, so the two true values show that the state has already changed
        // when the event is raised.
        pausedDuringPause.push_back(AppEvents::IsPaused());
    });
    const EventToken resume = AppEvents::OnResume.Subscribe([&] { raised += 'R'; });

    AppEvents::NotifyResumed();  // a restored window that was never minimised
    AppEvents::NotifyPaused();
    AppEvents::NotifyPaused();   // backgrounded and minimised at once
    AppEvents::NotifyResumed();
    AppEvents::NotifyResumed();
    AppEvents::NotifyPaused();
    EXPECT_TRUE(AppEvents::IsPaused());
    AppEvents::NotifyResumed();
    EXPECT_FALSE(AppEvents::IsPaused());

    // From running, the first resume is ignored, the first pause gives P and its repeat nothing,
    // then R and again nothing, then P and R.
    EXPECT_EQ(raised, "PRPR");
    EXPECT_EQ(pausedDuringPause, (std::vector<bool>{true, true}));
    // The handlers capture local variables by reference, so they must be gone before this test
    // returns.
    AppEvents::OnPause.Unsubscribe(pause);
    AppEvents::OnResume.Unsubscribe(resume);
}

TEST(AppInfoTest, DescribesThisBuild) {
    const std::string version(AppInfo::Version());
    int major = -1, minor = -1, patch = -1;
    char end = 0;
    // The fourth conversion catches anything after the patch number: "1.2.3" converts 3 items,
    // "1.2.3b" would convert 4 and "1.2" only 2.
    EXPECT_EQ(std::sscanf(version.c_str(), "%d.%d.%d%c", &major, &minor, &patch, &end), 3) << version;
    EXPECT_GE(major, 0);
    EXPECT_EQ(AppInfo::PackageId(), "com.quodra.game");
#if defined(__linux__) && !defined(__ANDROID__)
    EXPECT_EQ(AppInfo::PlatformName(), "Linux");
#else
    EXPECT_FALSE(AppInfo::PlatformName().empty());
#endif
}

// dpkg's lists name every file a package put on the disk; /bin stands for /usr/bin where
// one is a link to the other.
TEST(AppInfoTest, TheInstallerIsDpkgOnlyWhenOneOfItsListsNamesTheGame) {
    testing::TempDir lists;
    lists.Write("quodra.list", "/.\n/usr\n/usr/games\n/usr/games/quodra\n");
    lists.Write("merged.list", "/bin\n/bin/quodra-merged\n");
    lists.Write("other.md5sums", "0123456789abcdef  /usr/bin/quodra-sums\n");
    struct Case {
        const char* executable;
        const char* installer;
    };
    // The second path matches once its ".." is resolved, and the third although its list says
    // /bin. "/usr/games/quodr" is only the beginning of a listed line, so a whole line has to
    // match. The sums file names its program but is not a .list file.
    const Case cases[] = {
        {"/usr/games/quodra", "dpkg"},
        {"/usr/games/../games/quodra", "dpkg"},
        {"/usr/bin/quodra-merged", "dpkg"},
        {"/usr/games/quodr", ""},
        {"/home/someone/quodra/build/release/bin/quodra", ""},
        {"/usr/bin/quodra-sums", ""},  // only the lists count
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppInfo::InstallerOf(c.executable, lists.Path()), c.installer) << c.executable;
    // A missing list directory gives an empty name, like a program that is not listed.
    EXPECT_EQ(AppInfo::InstallerOf("/usr/games/quodra", lists.Path() / "missing"), "");
    EXPECT_EQ(AppInfo::InstallerName(), "");  // this test program, run from the build tree
}

}  // namespace
}  // namespace quodra
