// One picture of a world: its id, its two grid icons and the reference to its content.
#pragma once

#include "content/ContentRef.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace quodra {

class ContentReader;
class LevelContent;
class Sprite;

class Level {
public:
    const std::string& ID() const { return m_id; }
    const std::shared_ptr<Sprite>& WhiteIcon() const { return m_whiteIcon; }        // not yet completed
    const std::shared_ptr<Sprite>& CompleteIcon() const { return m_completeIcon; }  // completed
    const ContentRef<LevelContent>& Content() const { return m_content; }

    static std::shared_ptr<const Level> Read(const nlohmann::json& value, ContentReader& reader);

private:
    std::string m_id;
    std::shared_ptr<Sprite> m_whiteIcon;
    std::shared_ptr<Sprite> m_completeIcon;
    ContentRef<LevelContent> m_content;
};

}  // namespace quodra
