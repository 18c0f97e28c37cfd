/*
 * Reads the worlds in document order, which becomes carousel order, and refuses a repeated id.
 */
#include "content/WorldCollection.h"

#include "content/ContentReader.h"
#include "content/World.h"

#include <nlohmann/json.hpp>

#include <set>

namespace quodra {

std::shared_ptr<const WorldCollection> WorldCollection::Read(const nlohmann::json& document, ContentReader& reader) {
    auto collection = std::make_shared<WorldCollection>();
    std::set<std::string> ids;
    for (const nlohmann::json& value : reader.Array(document, "worlds")) {
        std::shared_ptr<const World> world = World::Read(value, reader);
        // The insert reports false when the id is already present. It must come before the move
        // below, which empties the pointer.
        if (!ids.insert(world->ID()).second) reader.Fail("the world id '" + world->ID() + "' is used twice");
        collection->m_worlds.push_back(std::move(world));
    }
    return collection;
}

}  // namespace quodra
