/*
 * Turns the seasons document into a checked list of themes, in document order. ReadList takes each
 * entry through one pass: id, then dates through ReadDay, then the picture files and mascot. A
 * broken rule ends the read through JsonSource's Fail, which gets the path of the offending
 * element, so a caller receives a complete list or none.
 */
#include "SeasonSource.h"

#include "JsonSource.h"

#include <set>

namespace quodra::bake {
namespace {

// February has 28 days: a date must exist in every year.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

DayOfYear ReadDay(const JsonSource& source, const JsonSource::Json& value, const std::string& where,
                  const std::string& field) {
    const JsonSource::Json& date = source.Field(value, where, field);
    const std::string element = JsonSource::Join(where, field);
    // The shape is checked before the numbers are taken out, so [24, 12] passes while [24],
    // "24/12" and [24.5, 12] are refused.
    if (!date.is_array() || date.size() != 2 || !date[0].is_number_integer() || !date[1].is_number_integer())
        source.Fail(element, date.dump() + " is not a date [day, month]");
    const DayOfYear day{date[0].get<int>(), date[1].get<int>()};
    if (day.month < 1 || day.month > 12) source.Fail(element, "the month " + std::to_string(day.month) + " is not 1-12");
    // The month check above must come first, because the month indexes the table here. 29 February
    // gives kDaysInMonth[1] = 28 and is refused.
    if (day.day < 1 || day.day > kDaysInMonth[day.month - 1])
        source.Fail(element, "day " + std::to_string(day.day) + " of month " + std::to_string(day.month) +
                                 " does not exist in every year");
    return day;
}

// Gives dates a calendar order: 24 December is 1224 and 6 January is 106. The numbers have gaps,
// so compare them but never subtract them.
int Ordinal(DayOfYear day) { return day.month * 100 + day.day; }

}  // namespace

std::vector<SeasonSource> SeasonSource::ReadList(const std::filesystem::path& seasonsJson) {
    const JsonSource source(seasonsJson);
    const JsonSource::Json& root = source.Root();
    if (!root.is_array() || root.empty()) source.Fail("", "the document must be a list of at least one theme");
    std::vector<SeasonSource> seasons;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < root.size(); ++i) {
        std::string where = "[";
        where += std::to_string(i) + "]";
        const JsonSource::Json& value = root[i];
        SeasonSource season;
        season.id = source.Id(value, where, "id");
        if (!ids.insert(season.id).second) source.Fail(where + ".id", "the theme id \"" + season.id + "\" is repeated");
        // The everyday theme is what shows when no dated one does.
        const bool dated = i > 0 || source.Has(value, "start") || source.Has(value, "end");
        // Entry 0 with just one of the two dates still comes here and needs both; with neither,
        // start and end stay empty.
        if (dated) {
            season.start = ReadDay(source, value, where, "start");
            season.end = ReadDay(source, value, where, "end");
            // Equal dates are refused too, as the end day is excluded and the window would be
            // empty.
            if (Ordinal(*season.end) <= Ordinal(*season.start))
                source.Fail(where + ".end", "the theme ends on or before its start; a window across New Year never "
                                            "matches (both ends fall in the same year): split it in two");
        }
        season.background = source.SiblingFile(value, where, "background");
        season.logo = source.SiblingFile(value, where, "logo");
        if (source.Has(value, "scenery")) season.scenery = source.SiblingFile(value, where, "scenery");
        season.mascot = source.Id(value, where, "mascot");
        seasons.push_back(std::move(season));
    }
    return seasons;
}

}  // namespace quodra::bake
