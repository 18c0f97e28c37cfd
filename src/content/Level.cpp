/*
 * Builds one Level from an entry of a world's level list, refusing an empty id, and returns it as
 * const.
 */
#include "content/Level.h"

#include "content/ContentReader.h"

namespace quodra {

std::shared_ptr<const Level> Level::Read(const nlohmann::json& value, ContentReader& reader) {
    auto level = std::make_shared<Level>();
    level->m_id = reader.String(value, "id");
    if (level->m_id.empty()) reader.Fail("a level has an empty id");
    level->m_whiteIcon = reader.SpriteField(value, "whiteIcon");
    level->m_completeIcon = reader.SpriteField(value, "completeIcon");
    // Keeps a reference, not the LevelContent itself.
    level->m_content = reader.Ref<LevelContent>(value, "content");
    return level;
}

}  // namespace quodra
