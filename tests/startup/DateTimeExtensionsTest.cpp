/*
 * Checks that two moments are compared by their date on the device's local calendar, not by the
 * time between them. The first test varies the dates, the second keeps the moments and varies the
 * time zone.
 */
#include "startup/DateTimeExtensions.h"

#include "startup/StartupTestSupport.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using testing::LocalTime;

DateTime At(SystemClock::TimePoint time) { return std::chrono::floor<DateTicks>(time); }

TEST(DateTimeExtensionsTest, SameDayComparesDayMonthAndYearOnTheLocalCalendar) {
    struct Case {
        const char* name;
        SystemClock::TimePoint a;
        SystemClock::TimePoint b;
        bool same;
    };
    // The second and third pairs agree in day number, or in day and month, so a comparison that
    // left out the month or the year would fail.
    const Case cases[] = {
        {"morning and night", LocalTime(2026, 5, 4, 0, 1), LocalTime(2026, 5, 4, 23, 59), true},
        {"31 January and 31 March", LocalTime(2026, 1, 31, 12), LocalTime(2026, 3, 31, 12), false},
        {"a year apart", LocalTime(2025, 5, 4, 12), LocalTime(2026, 5, 4, 12), false},
        {"a minute apart over midnight", LocalTime(2026, 5, 4, 23, 59), LocalTime(2026, 5, 5, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTimeExtensions::SameDay(At(c.a), At(c.b)), c.same) << c.name;
        // The order of the arguments must not matter.
        EXPECT_EQ(DateTimeExtensions::SameDay(At(c.b), At(c.a)), c.same) << c.name;
        EXPECT_EQ(DateTimeExtensions::NotSameDay(At(c.a), At(c.b)), !c.same) << c.name;
    }
}

TEST(DateTimeExtensionsTest, TheDayIsTheDevicesLocalDay) {
    using namespace std::chrono;
    // 14:00 and 16:00 UTC on 23 December: one day in London, two in Tokyo (23:00 and 01:00).
    const DateTime evening = time_point_cast<DateTicks>(sys_days(2026y / 12 / 23) + hours(14));
    const DateTime late = evening + hours(2);
    {
        testing::TimeZoneScope london("GMT0");
        EXPECT_TRUE(DateTimeExtensions::SameDay(evening, late));
    }
    // In this notation the sign is reversed: -9 means nine hours ahead of UTC. The London scope
    // has already closed, so the two zones never overlap.
    testing::TimeZoneScope tokyo("JST-9");
    EXPECT_FALSE(DateTimeExtensions::SameDay(evening, late));
}

}  // namespace
}  // namespace quodra
