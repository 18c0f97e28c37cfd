/*
 * Every reading goes through Now, so one fixed moment shifts the local calendar and the Unix
 * seconds together. The mutex guards only that fixed moment.
 */
#include "platform/app/SystemClock.h"

#include <mutex>

namespace quodra {
namespace {

// Asset loads on worker threads may ask for the time while a test sets it.
std::mutex g_mutex;
std::optional<SystemClock::TimePoint> g_fixedNow;

}  // namespace

SystemClock::TimePoint SystemClock::Now() {
    {
        const std::lock_guard lock(g_mutex);
        if (g_fixedNow) return *g_fixedNow;
    }
    return std::chrono::system_clock::now();
}

std::tm SystemClock::LocalNow() { return ToLocal(Now()); }

std::tm SystemClock::ToLocal(TimePoint time) {
    // Rounds down rather than towards zero: half a second before 1970 is -1, not 0.
    const std::time_t seconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count());
    std::tm local{};
#if defined(_WIN32)
    // The two variants take their arguments in opposite order.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

std::int64_t SystemClock::UnixSecondsNow() {
    return std::chrono::floor<std::chrono::seconds>(Now().time_since_epoch()).count();
}

void SystemClock::SetNowForTests(std::optional<TimePoint> now) {
    const std::lock_guard lock(g_mutex);
    g_fixedNow = now;
}

}  // namespace quodra
