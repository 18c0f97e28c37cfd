// One seasonal theme of the splash and the home background: the calendar window in which
// it shows (day and month, no year), the mascot animation, the logo, optional scenery,
// the background picture and its name. Read-only once made; a theme list holds the
// everyday theme first and the dated ones after it. The pictures and the mascot are named,
// not loaded: only the theme shown is loaded (SeasonLook), as every theme's full-screen
// pictures together would take more memory than the rest of the game.
#pragma once

#include "content/AnimationTemplate.h"
#include "content/ContentRef.h"
#include "content/PictureRef.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quodra {

class ContentReader;

class SeasonContent {
public:
    // A day of the year with no year: day of month 1-31, month 1-12.
    struct DayMonth {
        std::int32_t day = 1;
        std::int32_t month = 1;
    };

    struct Definition {
        std::string id;
        DayMonth startDate;  // first day shown
        DayMonth endDate;    // first day no longer shown
        std::optional<ContentRef<AnimationTemplate>> pandaAnimation{};  // absent: no mascot on the splash
        PictureRef logo{};
        std::optional<PictureRef> scenery{};  // none: the splash has no scenery
        PictureRef background{};            // splash and home screen
    };

    explicit SeasonContent(Definition definition) : m_definition(std::move(definition)) {}

    const std::string& ID() const { return m_definition.id; }
    DayMonth StartDate() const { return m_definition.startDate; }
    DayMonth EndDate() const { return m_definition.endDate; }
    const std::optional<ContentRef<AnimationTemplate>>& PandaAnimation() const { return m_definition.pandaAnimation; }
    const PictureRef& Logo() const { return m_definition.logo; }
    const std::optional<PictureRef>& Scenery() const { return m_definition.scenery; }
    const PictureRef& Background() const { return m_definition.background; }

    // One theme of a baked theme list:
    //   {"id", "start": [day, month], "end": [day, month], "background": <picture>,
    //    "logo": <picture>, "scenery": <picture> (optional), "mascot": "<Skeleton>" (optional)}
    // The everyday theme may leave its dates out (they are never looked at).
    static std::shared_ptr<const SeasonContent> Read(const nlohmann::json& value, ContentReader& reader);

private:
    Definition m_definition;
};

}  // namespace quodra
