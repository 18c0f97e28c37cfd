// The wall clock of the device, for dates the game keeps (install day, launch days,
// last pause). Game and frame time come from Time, not from here. Tests fix "now" with
// SetNowForTests; everything here then derives from that moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace quodra {

class SystemClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The current moment (UTC based, as std::chrono::system_clock).
    static TimePoint Now();
    // Now on the device's local calendar: tm_year counts from 1900, tm_mon is 0-11,
    // tm_mday 1-31, tm_isdst set by the time zone's rules.
    static std::tm LocalNow();
    // Any moment on the device's local calendar, as LocalNow.
    static std::tm ToLocal(TimePoint time);
    // Whole seconds since 1970-01-01 00:00:00 UTC (rounded down).
    static std::int64_t UnixSecondsNow();

    // While set, Now returns this moment; nullopt gives the system's clock back.
    static void SetNowForTests(std::optional<TimePoint> now);
};

}  // namespace quodra
