// One themed world as the home carousel shows it: its id (also the key of its progress
// and of its localised name), its colours, its card picture and animation, and the
// reference to its content.
#pragma once

#include "content/AnimationTemplate.h"
#include "content/ContentRef.h"
#include "platform/core/Color.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace quodra {

class ContentReader;
class Sprite;
class WorldContent;

class World {
public:
    const std::string& ID() const { return m_id; }
    Color TintColor() const { return m_tintColor; }  // dots and lines of the dot-to-dot mission
    Color ColorTextTop() const { return m_ColorTextTop; }
    Color ColorTextBottom() const { return m_ColorTextBottom; }
    const std::shared_ptr<Sprite>& IconBackground() const { return m_iconBackground; }
    const std::optional<ContentRef<AnimationTemplate>>& Worldanimation() const { return m_WorldAnimation; }
    const ContentRef<WorldContent>& Content() const { return m_content; }

    static std::shared_ptr<const World> Read(const nlohmann::json& value, ContentReader& reader);

private:
    std::string m_id;
    Color m_tintColor;
    Color m_ColorTextTop;
    Color m_ColorTextBottom;
    std::shared_ptr<Sprite> m_iconBackground;
    std::optional<ContentRef<AnimationTemplate>> m_WorldAnimation;
    ContentRef<WorldContent> m_content;
};

}  // namespace quodra
