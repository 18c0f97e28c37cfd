/*
 * Static functions that hold no state of their own: the bookkeeping lives in PrefStorage under the
 * AppConstants keys, and the rest asks platform services. TrackAppLaunch first makes sure the
 * install is recorded, then compares now with the last counted launch and updates the day count
 * and date together.
 */
#include "startup/AppToolkit.h"

#include "platform/app/AppInfo.h"
#include "platform/app/ScreenSleep.h"
#include "platform/app/SystemClock.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"
#include "startup/AppConstants.h"
#include "startup/DateTimeExtensions.h"
#include "startup/StringExtensions.h"
#include "storage/PrefStorage.h"

#include <cstdint>

namespace quodra {
namespace {

DateTime Now() { return std::chrono::floor<DateTicks>(SystemClock::Now()); }

bool IsEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

void AppToolkit::TrackAppLaunch() {
    TrackInstallation();
    const std::optional<std::string> lastText = PrefStorage::GetString(AppConstants::PF_APP_LAUNCH_LAST_DATE);
    const DateTime now = Now();
    // Used when no last date can be read: the count then starts at 1, whatever number was stored.
    int days = 1;
    if (const std::optional<DateTime> last = StringExtensions::ToDate(lastText.value_or(""))) {
        // Leaves the stored date alone too. A launch at 9:00 and a resume at 18:00 count once; a
        // resume at 0:05 the next day adds one.
        if (!DateTimeExtensions::NotSameDay(*last, now)) return;
        days = PrefStorage::GetInt(AppConstants::PF_APP_LAUNCH_DAYS) + 1;
    }
    PrefStorage::SetInt(AppConstants::PF_APP_LAUNCH_DAYS, days);
    PrefStorage::SetString(AppConstants::PF_APP_LAUNCH_LAST_DATE, StringExtensions::FromDate(now));
}

int AppToolkit::GetLaunchDays() { return PrefStorage::GetInt(AppConstants::PF_APP_LAUNCH_DAYS); }

void AppToolkit::TrackInstallation() {
    // If either value is missing both are rewritten, so the version and date describe the same
    // moment.
    if (IsEmpty(GetInstallVersion()) || IsEmpty(PrefStorage::GetString(AppConstants::PF_APP_INSTALL_DATE))) {
        PrefStorage::SetString(AppConstants::PF_APP_INSTALL_VERSION, std::string(AppInfo::Version()));
        PrefStorage::SetString(AppConstants::PF_APP_INSTALL_DATE, StringExtensions::FromDate(Now()));
    }
    // Reads back the stored version, which stays as first recorded when the app is updated.
    Log::Info("[KP] Installed version: " + GetInstallVersion().value_or(""));
}

std::optional<std::string> AppToolkit::GetInstallVersion() {
    return PrefStorage::GetString(AppConstants::PF_APP_INSTALL_VERSION);
}

void AppToolkit::TrackAppPause() {
    // The low 32 bits of the 64-bit count.
    const auto seconds = static_cast<std::uint32_t>(SystemClock::UnixSecondsNow());
    // The cast keeps the 32 bits but reads them as signed, so 2147483648 would be stored as a
    // negative number.
    PrefStorage::SetInt(AppConstants::PF_APP_PAUSE_LAST_TIMESTAMP, static_cast<int>(seconds));
}

float AppToolkit::GetLastAppPause() {
    return static_cast<float>(PrefStorage::GetInt(AppConstants::PF_APP_PAUSE_LAST_TIMESTAMP));
}

void AppToolkit::ToggleScreenDimming(bool enable) {
    ScreenSleep::SetSleepTimeout(enable ? ScreenSleep::SystemSetting : ScreenSleep::NeverSleep);
}

bool AppToolkit::IsTouchingUI() {
    const EventSystem* events = EventSystem::Current();
    // Without a current event system the answer is false.
    return events && events->IsTouchingUI();
}

}  // namespace quodra
