/*
 * Turns one JSON theme into a read-only SeasonContent: the fields are read through the
 * ContentReader into a Definition, which the new object takes over. The id comes first so that
 * complaints about the dates can name the theme.
 */
#include "startup/SeasonContent.h"

#include "content/ContentReader.h"

#include <nlohmann/json.hpp>

namespace quodra {
namespace {

// [day, month]. Whether the day exists in this year is the season manager's to judge.
SeasonContent::DayMonth ReadDayMonth(const nlohmann::json& value, ContentReader& reader, const std::string& theme,
                                     const char* field) {
    const nlohmann::json& date = value.at(field);
    // Types are checked before the conversion below, so [1.5, 3] is reported rather than cut down
    // to day 1.
    if (!date.is_array() || date.size() != 2 || !date[0].is_number_integer() || !date[1].is_number_integer())
        reader.Fail("the theme '" + theme + "' has a " + field + " that is not [day, month]");
    const SeasonContent::DayMonth day{date[0].get<std::int32_t>(), date[1].get<std::int32_t>()};
    // A plain range check: [31, 2] passes, while [0, 5] and [12, 13] are reported.
    if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31)
        reader.Fail("the theme '" + theme + "' has the " + field + " " + std::to_string(day.day) + "/" +
                    std::to_string(day.month) + ", not a day of a month");
    return day;
}

}  // namespace

std::shared_ptr<const SeasonContent> SeasonContent::Read(const nlohmann::json& value, ContentReader& reader) {
    Definition definition;
    definition.id = reader.String(value, "id");
    if (definition.id.empty()) reader.Fail("a theme has an empty id");
    // A date left out keeps DayMonth's default of 1/1; SeasonList::Read decides which themes may
    // do that.
    if (reader.Present(value, "start")) definition.startDate = ReadDayMonth(value, reader, definition.id, "start");
    if (reader.Present(value, "end")) definition.endDate = ReadDayMonth(value, reader, definition.id, "end");
    definition.pandaAnimation = reader.OptionalRef<AnimationTemplate>(value, "mascot");
    definition.logo = reader.PictureField(value, "logo");
    definition.scenery = reader.OptionalPictureField(value, "scenery");
    definition.background = reader.PictureField(value, "background");
    return std::make_shared<const SeasonContent>(std::move(definition));
}

}  // namespace quodra
