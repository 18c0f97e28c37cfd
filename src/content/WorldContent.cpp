/*
 * Reads a world's levels through Level::Read, keeping their document order as play order, then its
 * transparency, backdrop and optional animation.
 */
#include "content/WorldContent.h"

#include "content/ContentReader.h"
#include "content/Level.h"

#include <nlohmann/json.hpp>

#include <set>

namespace quodra {

std::shared_ptr<const WorldContent> WorldContent::Read(const nlohmann::json& document, ContentReader& reader) {
    auto content = std::make_shared<WorldContent>();
    std::set<std::string> ids;
    for (const nlohmann::json& value : reader.Array(document, "levels")) {
        std::shared_ptr<const Level> level = Level::Read(value, reader);
        // Ids are compared only within this document, so two worlds may each have a level with the
        // same id.
        if (!ids.insert(level->ID()).second) reader.Fail("the level id '" + level->ID() + "' is used twice");
        content->m_levels.push_back(std::move(level));
    }
    content->m_transparency = reader.Number(document, "transparency");
    // Both ends are allowed: 0 and 1 pass, 1.2 is refused.
    if (content->m_transparency < 0.0f || content->m_transparency > 1.0f)
        reader.Fail("the transparency must be from 0 to 1");
    content->m_environmentBackground = reader.SpriteField(document, "environmentBackground");
    content->m_environmentAnimation = reader.OptionalRef<AnimationTemplate>(document, "environmentAnimation");
    return content;
}

}  // namespace quodra
