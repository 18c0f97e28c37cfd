/*
 * Builds one World from an entry of the collection's list: its id, colours, card picture and
 * references.
 */
#include "content/World.h"

#include "content/ContentReader.h"

namespace quodra {

std::shared_ptr<const World> World::Read(const nlohmann::json& value, ContentReader& reader) {
    auto world = std::make_shared<World>();
    world->m_id = reader.String(value, "id");
    // The id must not be empty, since the collection tells its worlds apart by it.
    if (world->m_id.empty()) reader.Fail("a world has an empty id");
    world->m_tintColor = reader.ColorValue(value, "tintColor");
    world->m_ColorTextTop = reader.ColorValue(value, "colorTextTop");
    world->m_ColorTextBottom = reader.ColorValue(value, "colorTextBottom");
    world->m_iconBackground = reader.SpriteField(value, "iconBackground");
    world->m_WorldAnimation = reader.OptionalRef<AnimationTemplate>(value, "worldAnimation");
    // The content stays a reference here; its levels are read by WorldContent::Read.
    world->m_content = reader.Ref<WorldContent>(value, "content");
    return world;
}

}  // namespace quodra
