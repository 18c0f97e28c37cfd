/*
 * Turns a JSON resource into a list of string ids and answers membership by linear scan. Load
 * hands LoadByName a fresh list to fill; Parse returns problems as text, which LoadByName turns
 * into log lines and a null result.
 */
#include "frame/IdList.h"

#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

namespace quodra {

bool IdList::Exists(std::optional<std::string_view> value) const {
    if (!value) return false;
    for (const std::string& id : Ids)
        if (id == *value) return true;
    return false;
}

std::optional<std::string> IdList::Parse(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return "not valid JSON";
    if (!json.is_object()) return "expected an object with an \"Ids\" array";
    std::vector<std::string> ids;
    if (auto it = json.find("Ids"); it != json.end()) {
        if (!it->is_array()) return "\"Ids\" is not an array";
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& id = (*it)[i];
            if (!id.is_string()) return "entry " + std::to_string(i) + " of \"Ids\" is not a string";
            ids.push_back(id.get<std::string>());
        }
    }
    // Reached only when no entry was refused: {"Ids": ["menu", 7]} returns the reason for entry 1
    // and the old Ids stay. Without the "Ids" key the empty local list replaces even the defaults.
    Ids = std::move(ids);
    return std::nullopt;
}

std::shared_ptr<IdList> IdList::LoadByName(std::string_view typeName, std::shared_ptr<IdList> list,
                                           std::string_view missingMessage, LogLevel level) {
    const std::optional<std::string> text = Resources::LoadText(typeName);
    if (text) {
        const std::optional<std::string> problem = list->Parse(*text);
        if (!problem) return list;
        Log::Warning("[Resources] " + std::string(typeName) + ".json is malformed: " + *problem);
    }
    // Malformed text also gets here, so it logs the warning and then the kind's own message.
    if (!missingMessage.empty()) Log::Write(level, missingMessage);
    return nullptr;
}

}  // namespace quodra
