/*
 * Breaks both instants into local calendar fields with localtime_r and compares day, month and
 * year.
 */
#include "startup/DateTimeExtensions.h"

#include <ctime>

namespace quodra {
namespace {

std::tm LocalFields(DateTime date) {
    // Floor, not truncation: half a second before the epoch gives -1, not 0, so it stays in the
    // earlier second.
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count());
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fields;
}

}  // namespace

bool DateTimeExtensions::SameDay(DateTime date, DateTime otherDate) {
    const std::tm a = LocalFields(date);
    const std::tm b = LocalFields(otherDate);
    return a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

}  // namespace quodra
