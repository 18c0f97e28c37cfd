// Shared set-up of the start-up tests: a fixed wall clock, a time zone for one test, and
// moments on the local calendar (so that day boundaries hold in any time zone).
#pragma once

#include "platform/app/SystemClock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quodra::testing {

// Fixes SystemClock's now for one test.
class ClockScope {
public:
    ClockScope() = default;
    ~ClockScope() { SystemClock::SetNowForTests(std::nullopt); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
    void Set(SystemClock::TimePoint now) { SystemClock::SetNowForTests(now); }
};

// Sets TZ (a POSIX rule such as "JST-9", no zone files needed) and puts it back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> m_previous;
};

// A moment given on the device's local calendar (month 1-12).
inline SystemClock::TimePoint LocalTime(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

}  // namespace quodra::testing
