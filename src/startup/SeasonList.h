// The authored seasonal themes as the baker writes them: one data asset of the embedded
// collection, everyday theme first, dated themes after it, in the order the season manager
// weighs them.
//
//   {"seasons": [<theme>, ...]}   (each theme as SeasonContent::Read takes it)
#pragma once

#include "startup/SeasonContent.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace quodra {

class ContentReader;

class SeasonList {
public:
    static constexpr std::string_view kType = "SeasonList";
    // The GUID the baker gives the list (derived from its name, "seasons").
    static constexpr std::string_view kGuid = "586659d1-7c4d-8685-83f1-7e2ddea1bb88";

    const std::vector<std::shared_ptr<const SeasonContent>>& Seasons() const { return m_seasons; }

    // Refused: no theme, a repeated id, a dated theme (any after the first) without both dates.
    static std::shared_ptr<const SeasonList> Read(const nlohmann::json& document, ContentReader& reader);

private:
    std::vector<std::shared_ptr<const SeasonContent>> m_seasons;
};

}  // namespace quodra
