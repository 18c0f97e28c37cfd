/*
 * Checks which theme the season manager picks for a given local date, and what it warns about when
 * it cannot use one. Each test sets a fake clock, gives a manager a list made of small Theme
 * records, and compares the id it returns and the warnings logged. The manager lives in the
 * fixture's runtime, so tests that go through several lists destroy one manager before making the
 * next. The last test changes the time zone as well, to reach days that have no midnight.
 */
#include "startup/StartupSeasonManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "startup/StartupTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::LocalTime;
using Day = SeasonContent::DayMonth;

// Dates are written day first: {20, 12} is 20 December.
struct Theme {
    const char* id;
    Day start;
    Day end;
};

// Only the id and the dates are filled in; the choice of a theme needs no pictures.
std::shared_ptr<const SeasonContent> Make(const Theme& theme) {
    return std::make_shared<const SeasonContent>(
        SeasonContent::Definition{.id = theme.id, .startDate = theme.start, .endDate = theme.end});
}

// The everyday theme (dates that would match any day, to show they are never read), then
// the dated ones in order.
std::vector<std::shared_ptr<const SeasonContent>> Themes(const std::vector<Theme>& dated) {
    std::vector<std::shared_ptr<const SeasonContent>> list{Make({"everyday", {1, 1}, {31, 12}})};
    for (const Theme& theme : dated) list.push_back(Make(theme));
    return list;
}

// Null gets a name of its own, so a missing season shows up as a readable mismatch instead of a
// crash.
std::string IdOf(const std::shared_ptr<const SeasonContent>& season) { return season ? season->ID() : "(none)"; }

class StartupSeasonManagerTest : public ::testing::Test {
protected:
    // The list is put in place before the frame runs, so the manager never spends a frame without
    // it. The reference stays good until the manager's object is destroyed.
    StartupSeasonManager& Manager(std::vector<std::shared_ptr<const SeasonContent>> list) {
        StartupSeasonManager* manager = GameObject::Create("Seasons")->AddComponent<StartupSeasonManager>();
        manager->m_listOfSeasonContents = std::move(list);
        runtime.Step();
        return *manager;
    }

    testing::TestRuntime runtime;
    testing::ClockScope clock;
    // Nine hours ahead of UTC: a window built on UTC days would start at 09:00 here.
    testing::TimeZoneScope zone{"JST-9"};
};

// A window runs from midnight of its start day to midnight of its end day. The start instant
// itself is outside: for 20/12 to 27/12, 00:00:00 on the 20th gives everyday and 00:00:01 gives
// christmas. The end day is outside too: 23:59 on the 26th is in, 08:00 on the 27th is out. When
// several windows hold the date, the latest in the list wins, however wide it is.
TEST_F(StartupSeasonManagerTest, TheThemeIsTheLastWindowHoldingTheLocalDate) {
    const Theme christmas{"christmas", {20, 12}, {27, 12}};
    // Both dates are taken in the clock's current year. In December 2026 the end is 5 January
    // 2026, already past; in January 2027 the start is 20 December 2027, still to come. Such a
    // window therefore never holds, and no warning is given.
    const Theme acrossNewYear{"holidays", {20, 12}, {5, 1}};
    const Theme december{"december", {1, 12}, {31, 12}};
    // In 2027 there is no 29 February, so this theme is skipped with one warning. On 1 March 2027
    // the choice then falls on march, whose window is 1/3 to 10/3.
    const Theme leapDay{"leapday", {29, 2}, {2, 3}};
    const Theme march{"march", {1, 3}, {10, 3}};
    // The same rule for the end date: 10 February 2027 lies after the start, yet the whole theme
    // is dropped because its end is not a day of that year. In 2028 it holds on 28 February.
    const Theme februaryToLeapDay{"february", {1, 2}, {29, 2}};
    struct Case {
        const char* name;
        std::vector<Theme> dated;
        SystemClock::TimePoint now;
        const char* expected;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"only the everyday theme, in summer", {}, LocalTime(2026, 7, 14, 12), "everyday", 0},
        {"only the everyday theme, on New Year's Eve", {}, LocalTime(2026, 12, 31, 23, 59), "everyday", 0},
        {"one second into the start day", {christmas}, LocalTime(2026, 12, 20, 0, 0, 1), "christmas", 0},
        {"the start day's midnight itself", {christmas}, LocalTime(2026, 12, 20, 0, 0, 0), "everyday", 0},
        {"the evening before the start", {christmas}, LocalTime(2026, 12, 19, 23, 59), "everyday", 0},
        {"the last minute before the end day", {christmas}, LocalTime(2026, 12, 26, 23, 59), "christmas", 0},
        {"the morning of the end day", {christmas}, LocalTime(2026, 12, 27, 8), "everyday", 0},
        {"a window across New Year, in December", {acrossNewYear}, LocalTime(2026, 12, 24, 12), "everyday", 0},
        {"a window across New Year, in January", {acrossNewYear}, LocalTime(2027, 1, 2, 12), "everyday", 0},
        {"overlapping windows: the later entry", {december, christmas}, LocalTime(2026, 12, 22, 12), "christmas", 0},
        {"overlapping windows, the wide one later", {christmas, december}, LocalTime(2026, 12, 22, 12), "december",
         0},
        {"overlapping windows, only the wide one holds", {december, christmas}, LocalTime(2026, 12, 5, 12),
         "december", 0},
        {"29 February in a leap year", {leapDay, march}, LocalTime(2028, 2, 29, 12), "leapday", 0},
        {"29 February missing: passed over", {leapDay, march}, LocalTime(2027, 3, 1, 12), "march", 1},
        {"an end on 29 February in a common year", {februaryToLeapDay}, LocalTime(2027, 2, 10, 12), "everyday", 1},
        {"an end on 29 February in a leap year", {februaryToLeapDay}, LocalTime(2028, 2, 28, 12), "february", 0},
        {"31 April", {{"april", {1, 4}, {31, 4}}}, LocalTime(2026, 4, 10, 12), "everyday", 1},
    };
    for (const Case& c : cases) {
        clock.Set(c.now);
        StartupSeasonManager& manager = Manager(Themes(c.dated));
        // Capturing starts after the manager is made and has run its frame, so only the warnings
        // of CheckDate are counted.
        LogCapture log;
        EXPECT_EQ(IdOf(manager.CheckDate()), c.expected) << c.name;
        EXPECT_EQ(log.Messages(LogLevel::Warning).size(), c.warnings) << c.name;
        // Destroyed at once, so that the next case does not find two managers in the runtime.
        DestroyImmediate(&manager.GetGameObject());
    }
}

// The year in the text is the clock's, here 2027; the theme itself carries only a day and a month.
TEST_F(StartupSeasonManagerTest, ADayThatDoesNotExistThisYearIsNamedInTheWarning) {
    clock.Set(LocalTime(2027, 2, 10, 12));
    StartupSeasonManager& manager = Manager(Themes({{"leapday", {29, 2}, {2, 3}}}));
    LogCapture log;
    EXPECT_EQ(IdOf(manager.CheckDate()), "everyday");
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[Season] the theme 'leapday' names 29/2, not a day of 2027; passed over"});
}

// One manager, two times that are two minutes apart across midnight. The second answer differs, so
// the first must not be kept.
TEST_F(StartupSeasonManagerTest, EachCallLooksAtTheClockAgain) {
    StartupSeasonManager& manager = Manager(Themes({{"christmas", {20, 12}, {27, 12}}}));
    clock.Set(LocalTime(2026, 12, 19, 23, 59));
    EXPECT_EQ(IdOf(manager.CheckDate()), "everyday");
    clock.Set(LocalTime(2026, 12, 20, 0, 1));
    EXPECT_EQ(IdOf(manager.CheckDate()), "christmas");
}

TEST_F(StartupSeasonManagerTest, NoThemesOrNoManagerLeaveTheEverydayLookWithAWarning) {
    clock.Set(LocalTime(2026, 12, 22, 12));
    {
        // This part has to come before the first call of Manager, while the runtime holds no
        // season manager. The braces end the capture, so the next one starts empty.
        LogCapture log;
        EXPECT_EQ(StartupSeasonManager::CurrentSeason(), nullptr);
        EXPECT_EQ(log.Messages(LogLevel::Warning),
                  std::vector<std::string>{"[Season] no season manager in the scene: the everyday look stays"});
    }
    StartupSeasonManager& manager = Manager({});
    LogCapture log;
    EXPECT_EQ(manager.CheckDate(), nullptr);
    EXPECT_EQ(StartupSeasonManager::CurrentSeason(), nullptr);
    // One warning from each of the two calls above: the static call finds this manager and ends in
    // the same check as the direct one.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>(2, "[Season] the list of themes is empty: the everyday look stays"));
    // The list is replaced on the live manager, and the next call must already use it.
    manager.m_listOfSeasonContents = Themes({{"christmas", {20, 12}, {27, 12}}});
    EXPECT_EQ(IdOf(StartupSeasonManager::CurrentSeason()), "christmas");
}

TEST_F(StartupSeasonManagerTest, AMissingEntryIsPassedOver) {
    clock.Set(LocalTime(2026, 12, 22, 12));
    std::vector<std::shared_ptr<const SeasonContent>> list = Themes({{"christmas", {20, 12}, {27, 12}}});
    // The everyday theme is entry 0 and christmas entry 1, so the null is entry 2, the number the
    // warning gives. The count starts at zero and includes the everyday theme.
    list.push_back(nullptr);
    StartupSeasonManager& manager = Manager(std::move(list));
    LogCapture log;
    EXPECT_EQ(IdOf(manager.CheckDate()), "christmas");
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{"[Season] theme 2 is missing; passed over"});
}

// In these zones the clocks went forward at midnight: 4 November 2018 had no 00:00 in Sao
// Paulo (00:00 became 01:00), nor 12 March 2017 in Havana.
TEST_F(StartupSeasonManagerTest, AWindowStillOpensOnADayWithNoMidnight) {
    struct Case {
        const char* zone;
        int year;
        int month;
        int day;
    };
    const Case cases[] = {{"America/Sao_Paulo", 2018, 11, 4}, {"America/Havana", 2017, 3, 12}};
    for (const Case& c : cases) {
        // Without the zone's file the C library would quietly fall back to UTC, where these days
        // do have a midnight, and the test would pass without testing anything.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / c.zone))
            << c.zone << ": the time zone files are missing (Debian package tzdata)";
        // Hides the fixture's zone for this round of the loop; the local times below are worked
        // out in the zone of the case.
        testing::TimeZoneScope zone(c.zone);
        const Day day{c.day, c.month};
        const Day next{c.day + 1, c.month};
        const Day before{c.day - 1, c.month};
        // For 4 November the windows are from 4/11 to 11/11, until 3/11 to 4/11, and only 4/11 to
        // 5/11. On the day itself both "from" and "only" hold, and "only" wins as the later entry;
        // a day later it has closed and "from" is left.
        StartupSeasonManager& manager =
            Manager(Themes({{"from", day, {c.day + 7, c.month}}, {"until", before, day}, {"only", day, next}}));
        struct Moment {
            SystemClock::TimePoint now;
            const char* expected;
        };
        // The first moment on the day itself is 01:30, because 00:30 does not exist there. The
        // last one before it, 23:30, must still belong to "until", so the new windows may not open
        // early.
        const Moment moments[] = {
            {LocalTime(c.year, c.month, c.day - 1, 23, 30), "until"},
            {LocalTime(c.year, c.month, c.day, 1, 30), "only"},
            {LocalTime(c.year, c.month, c.day, 23, 30), "only"},
            {LocalTime(c.year, c.month, c.day + 1, 0, 30), "from"},
            {LocalTime(c.year, c.month, c.day + 1, 12), "from"},
        };
        for (const Moment& moment : moments) {
            clock.Set(moment.now);
            LogCapture log;
            EXPECT_EQ(IdOf(manager.CheckDate()), moment.expected) << c.zone;
            // A day without midnight is still a day of the year, so it must not be passed over the
            // way 29 February is in a common year.
            EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << c.zone;
        }
        DestroyImmediate(&manager.GetGameObject());
    }
}

}  // namespace
}  // namespace quodra
