// What a world needs only while it is shown: its levels in play order, the opacity the
// dotted outline starts from, its backdrop and its finale background animation.
#pragma once

#include "content/AnimationTemplate.h"
#include "content/ContentRef.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quodra {

class ContentReader;
class Level;
class Sprite;

class WorldContent {
public:
    static constexpr std::string_view kType = "WorldContent";

    const std::vector<std::shared_ptr<const Level>>& Levels() const { return m_levels; }
    float Transparency() const { return m_transparency; }  // 0-1
    const std::shared_ptr<Sprite>& EnvironmentBackground() const { return m_environmentBackground; }
    const std::optional<ContentRef<AnimationTemplate>>& EnvironmentAnimation() const { return m_environmentAnimation; }

    // Level ids must be unique within the world.
    static std::shared_ptr<const WorldContent> Read(const nlohmann::json& document, ContentReader& reader);

private:
    std::vector<std::shared_ptr<const Level>> m_levels;
    float m_transparency = 0.0f;
    std::shared_ptr<Sprite> m_environmentBackground;
    std::optional<ContentRef<AnimationTemplate>> m_environmentAnimation;
};

}  // namespace quodra
