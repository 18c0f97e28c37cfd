/*
 * Tests how dates become decimal text and back, how text is escaped for a URL, and how a
 * transform's children are cleared. The date tests work out their expected texts by hand:
 * DaysBeforeYear and the tick constants give a tick count, Packed sets a marker in its top bits,
 * and Utc makes the matching time point. Where warnings matter, a LogCapture is created before the
 * call whose lines it has to count.
 */
#include "startup/StringExtensions.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "startup/StartupTestSupport.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quodra {
namespace {

using namespace std::chrono;
using testing::TimeZoneScope;

// One tick is 100 nanoseconds, 10'000'000 to the second, so an hour holds 3600 times that.
constexpr std::int64_t kTicksPerHour = 36'000'000'000;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
// Tick counts up to the end of year 9999 stay below bit 62, so either marker can be ORed in
// without changing the count.
constexpr std::uint64_t kLocalMarker = 1ull << 63;
constexpr std::uint64_t kUtcMarker = 1ull << 62;

// Days from 0001-01-01 to the first day of the year, Gregorian calendar throughout.
std::int64_t DaysBeforeYear(std::int64_t year) {
    // Whole years since year 1 plus their leap days: for 2026, y is 2025 and the result is 739125
    // + 506 - 20 + 5 = 739616.
    const std::int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

DateTime Utc(year_month_day day, hours hour = hours(0)) {
    return time_point_cast<DateTicks>(sys_days(day) + hour);
}

// The OR is done unsigned because bit 63 has no positive signed value; cast back, a count with the
// local marker is a negative number.
std::string Packed(std::int64_t ticks, std::uint64_t marker) {
    return std::to_string(static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | marker));
}

TEST(StringExtensionsTest, AKnownDateIsItsTickCountWithTheLocalMarkerBothWays) {
    // 2026-12-23 12:00:00 UTC: 2025 whole years, January to November (334 days), 22 days, 12 hours.
    const std::int64_t ticks = (DaysBeforeYear(2026) + 334 + 22) * kTicksPerDay + 12 * kTicksPerHour;
    ASSERT_EQ(ticks, 639'336'240'000'000'000);
    const std::string text = Packed(ticks, kLocalMarker);
    EXPECT_EQ(text, "-8584035796854775808");

    const DateTime date = Utc(2026y / 12 / 23, hours(12));
    EXPECT_EQ(StringExtensions::FromDate(date), text);
    EXPECT_EQ(StringExtensions::ToDate(text), date);
}

TEST(StringExtensionsTest, DatesRoundTripToTheTickAcrossTheWholeRange) {
    const DateTime first = Utc(1y / 1 / 1);
    EXPECT_EQ(StringExtensions::FromDate(first), std::to_string(std::numeric_limits<std::int64_t>::min()));
    const DateTime last = Utc(9999y / 12 / 31, hours(23)) + minutes(59) + seconds(59) + DateTicks(9'999'999);
    // The system clock may count finer than a tick; the cast drops that remainder so that an exact
    // round trip is possible.
    const DateTime now = time_point_cast<DateTicks>(system_clock::now());
    for (const DateTime date : {first, last, now, Utc(2000y / 2 / 29, hours(6)) + DateTicks(1)})
        EXPECT_EQ(StringExtensions::ToDate(StringExtensions::FromDate(date)), date);
    // Beyond the calendar's ends the date is held at them.
    EXPECT_EQ(StringExtensions::FromDate(first - hours(1)), StringExtensions::FromDate(first));
    EXPECT_EQ(StringExtensions::FromDate(last + hours(1)), StringExtensions::FromDate(last));
}

TEST(StringExtensionsTest, UtcAndUnmarkedTextsAreReadToo) {
    const std::int64_t ticks = (DaysBeforeYear(2026) + 334 + 22) * kTicksPerDay + 12 * kTicksPerHour;
    const DateTime noonUtc = Utc(2026y / 12 / 23, hours(12));
    EXPECT_EQ(StringExtensions::ToDate(Packed(ticks, kUtcMarker)), noonUtc);
    // Without a marker the ticks are the local wall clock: 12:00 in Tokyo is 03:00 UTC.
    TimeZoneScope tokyo("JST-9");
    // POSIX zone rules give the offset west of UTC, so JST-9 is nine hours ahead of it and the
    // nine hours are subtracted.
    EXPECT_EQ(StringExtensions::ToDate(std::to_string(ticks)), noonUtc - hours(9));
}

TEST(StringExtensionsTest, EmptyTextIsNoDateWithoutAWarning) {
    LogCapture log;
    EXPECT_EQ(StringExtensions::ToDate(""), std::nullopt);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(StringExtensionsTest, TextNotInTheStoredFormIsNoDateAndOneWarning) {
    struct Case {
        std::string text;
        std::string warning;
    };
    // The first tick of year 10000, 3652059 days of ticks: a well-formed integer that fails only
    // on its year.
    const std::string tooLate = Packed(3'155'378'976'000'000'000, kLocalMarker);
    const Case cases[] = {
        {"garbage", "[TM] Date conversion failed: 'garbage' is not a decimal 64-bit integer"},
        {"-85840357968547758x", "[TM] Date conversion failed: '-85840357968547758x' is not a decimal 64-bit integer"},
        {" -1", "[TM] Date conversion failed: ' -1' is not a decimal 64-bit integer"},
        {"99999999999999999999",
         "[TM] Date conversion failed: '99999999999999999999' is out of the range of a 64-bit integer"},
        {tooLate, "[TM] Date conversion failed: '" + tooLate + "' holds no date between the years 1 and 9999"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so comparing with a one-element list also proves that no
        // second warning was logged.
        LogCapture log;
        EXPECT_EQ(StringExtensions::ToDate(c.text), std::nullopt) << c.text;
        EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{c.warning});
    }
}

TEST(StringExtensionsTest, EscapedUrlTextHasSpacesAsPercentTwentyKeepsPlusEscapedAndBreaksLinesAtTheMarker) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Non-ASCII text is escaped byte by byte in UTF-8, so è becomes %C3%A8. A lone newline gives
    // %0A, while the marker gives the pair %0D%0A.
    const Case cases[] = {
        {"Hello world", "Hello%20world"},
        {"1+1 = 2", "1%2B1%20%3D%202"},
        {"Crème brûlée", "Cr%C3%A8me%20br%C3%BBl%C3%A9e"},
        {"a-b_c.d", "a-b_c.d"},
        {"line<BR>next<BR>", "line%0D%0Anext%0D%0A"},  // the marker is found before its brackets are escaped
        {"<BR<BR>>", "%3CBR%0D%0A%3E"},
        {"one\ntwo", "one%0Atwo"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StringExtensions::ToEscapeURL(c.text), c.escaped) << c.text;
}

TEST(StringExtensionsTest, ClearRemovesEveryChildAtTheEndOfTheFrame) {
    testing::TestRuntime runtime;
    GameObject* parent = GameObject::Create("Parent");
    // A Ref turns false once its object is destroyed, so these can still be asked after the step;
    // the parent outlives Clear, and a plain pointer is enough for it.
    Ref<GameObject> first = GameObject::Create("A", &parent->GetTransform());
    Ref<GameObject> second = GameObject::Create("B", &parent->GetTransform());
    Ref<GameObject> grandchild = GameObject::Create("C", &second->GetTransform());
    Transform& cleared = StringExtensions::Clear(parent->GetTransform());
    EXPECT_EQ(&cleared, &parent->GetTransform());
    runtime.Step();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(grandchild);
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

}  // namespace
}  // namespace quodra
