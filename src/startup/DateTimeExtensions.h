// Calendar comparisons of dates, and the date type of the stored launch and install
// moments: an instant counted in 100-nanosecond ticks, shown in the device's local time
// wherever calendar fields matter.
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace quodra {

using DateTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, DateTicks>;

class DateTimeExtensions {
public:
    // True when day of month, month and year are all equal in local time.
    static bool SameDay(DateTime date, DateTime otherDate);
    static bool NotSameDay(DateTime date, DateTime otherDate) { return !SameDay(date, otherDate); }
};

}  // namespace quodra
