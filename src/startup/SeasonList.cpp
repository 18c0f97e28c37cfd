/*
 * Builds the theme list in document order. SeasonContent::Read handles each theme alone; the rules
 * that depend on the other themes, unique ids and dates on those after the first, are kept here.
 */
#include "startup/SeasonList.h"

#include "content/ContentReader.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace quodra {

std::shared_ptr<const SeasonList> SeasonList::Read(const nlohmann::json& document, ContentReader& reader) {
    auto list = std::make_shared<SeasonList>();
    std::set<std::string> ids;
    for (const nlohmann::json& value : reader.Array(document, "seasons")) {
        std::shared_ptr<const SeasonContent> season = SeasonContent::Read(value, reader);
        if (!ids.insert(season->ID()).second) reader.Fail("the theme id '" + season->ID() + "' is used twice");
        // Only the everyday theme may go without dates: a dated one left at 1/1 to 1/1 would
        // silently never show.
        if (!list->m_seasons.empty() && (!reader.Present(value, "start") || !reader.Present(value, "end")))
            reader.Fail("the theme '" + season->ID() + "' needs a start and an end");
        // Appended only after the date check: the list is still empty while the first theme is
        // checked, which is how that theme is recognised as the everyday one.
        list->m_seasons.push_back(std::move(season));
    }
    if (list->m_seasons.empty()) reader.Fail("the list holds no theme; the everyday one comes first");
    return list;
}

}  // namespace quodra
