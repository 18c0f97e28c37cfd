/*
 * Turns a list of themes into one choice for a given moment. On waking the manager fills its
 * themes from the baked list, when one is configured and can be read. CurrentSeason finds the live
 * manager, whose CheckDate hands those themes and the clock's time to Choose; Choose works on its
 * arguments alone. A list that cannot be read, a missing entry or an impossible day ends in a log
 * line and a null result or a skipped entry.
 */
#include "startup/StartupSeasonManager.h"

#include "content/ContentLoader.h"
#include "platform/app/SystemClock.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace quodra {
namespace {

constexpr const char* kTag = "[Season] ";

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, because it indexes the table; LocalMidnight tests that range earlier in
// the same condition.
int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

std::string DayText(SeasonContent::DayMonth date) {
    return std::to_string(date.day) + "/" + std::to_string(date.month);
}

// Local midnight at the start of the day in the given year (as std::tm counts years, from
// 1900). None when the day does not exist that year: mktime would quietly roll 29 February
// over into 1 March.
std::optional<SystemClock::TimePoint> LocalMidnight(int tmYear, SeasonContent::DayMonth date) {
    // A tmYear of 124 is 2024, a leap year, so 29 February passes; with 125 the month has 28 days
    // and the date is refused.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(tmYear + 1900, date.month))
        return std::nullopt;
    std::tm fields{};
    // std::tm counts months from 0 but days from 1: 25 December becomes tm_mon 11 and tm_mday 25.
    // The hour, minute and second stay zero, which makes it midnight.
    fields.tm_year = tmYear;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    // Let the zone's rules decide whether summer time applies. Where clocks jump forward at
    // midnight the day has no 00:00; mktime then gives the day's first instant that exists
    // (or the one an hour either side), and the window is still there.
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace

void StartupSeasonManager::Awake() {
    SingletonMB::Awake();
    // Without a configured list, the themes set directly on the member stay in use.
    if (m_seasonList) LoadList();
}

void StartupSeasonManager::LoadList() {
    if (std::shared_ptr<const SeasonList> list = ReadList(*m_seasonList)) m_listOfSeasonContents = list->Seasons();
}

std::shared_ptr<const SeasonList> StartupSeasonManager::ReadList(const ContentRef<SeasonList>& ref) {
    Runtime* runtime = Runtime::CurrentOrNull();
    ContentDelivery* delivery = runtime ? runtime->Find<ContentDelivery>() : nullptr;
    if (!delivery) {
        Log::Error(std::string(kTag) + "no content to read the themes from: the everyday look stays");
        return nullptr;
    }
    // An already open collection starts with an empty error, just as a successful opening does.
    // ReadNow gets the same string, so the log line at the end can give the reason of whichever
    // step failed.
    std::string error = delivery->Assets().Embedded() ? std::string() : delivery->OpenEmbeddedNow();
    if (error.empty()) {
        if (std::shared_ptr<const SeasonList> list = ContentLoader::ReadNow<SeasonList>(delivery->Assets(),
                                                                                       ref.AssetGUID(), error))
            return list;
    }
    Log::Error(std::string(kTag) + "the themes cannot be read (" + error + "): the everyday look stays");
    return nullptr;
}

std::shared_ptr<const SeasonContent> StartupSeasonManager::CheckDate() const {
    return Choose(m_listOfSeasonContents, SystemClock::Now());
}

std::shared_ptr<const SeasonContent> StartupSeasonManager::Choose(
    const std::vector<std::shared_ptr<const SeasonContent>>& themes, SystemClock::TimePoint now) {
    if (themes.empty()) {
        Log::Warning(std::string(kTag) + "the list of themes is empty: the everyday look stays");
        return nullptr;
    }
    // Taken once in local time, so that all windows are laid in the same year.
    const int year = SystemClock::ToLocal(now).tm_year;
    std::shared_ptr<const SeasonContent> chosen;
    // Entry 0 is the fallback, so its dates are not looked at.
    for (std::size_t i = 1; i < themes.size(); ++i) {
        const std::shared_ptr<const SeasonContent>& season = themes[i];
        if (!season) {
            Log::Warning(std::string(kTag) + "theme " + std::to_string(i) + " is missing; passed over");
            continue;
        }
        const std::optional<SystemClock::TimePoint> start = LocalMidnight(year, season->StartDate());
        const std::optional<SystemClock::TimePoint> end = LocalMidnight(year, season->EndDate());
        if (!start || !end) {
            // When neither day exists, the start day is the one named.
            const SeasonContent::DayMonth bad = start ? season->EndDate() : season->StartDate();
            Log::Warning(std::string(kTag) + "the theme '" + season->ID() + "' names " + DayText(bad) +
                         ", not a day of " + std::to_string(year + 1900) + "; passed over");
            continue;
        }
        // The search goes on after a match, because a later match has to overwrite this one.
        if (now > *start && now < *end) chosen = season;
    }
    if (chosen) return chosen;
    if (!themes.front()) Log::Warning(std::string(kTag) + "the everyday theme is missing: the everyday look stays");
    // A null entry 0 is returned as it is, so callers must expect null here too.
    return themes.front();
}

std::shared_ptr<const SeasonContent> StartupSeasonManager::CurrentSeason() {
    const StartupSeasonManager* manager = Instance();
    if (!manager) {
        Log::Warning(std::string(kTag) + "no season manager in the scene: the everyday look stays");
        return nullptr;
    }
    return manager->CheckDate();
}

}  // namespace quodra
