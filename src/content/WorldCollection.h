// The worlds of one collection (embedded or remote), in carousel order, which is also
// the order in which play moves from one world to the next.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace quodra {

class ContentReader;
class World;

class WorldCollection {
public:
    static constexpr std::string_view kType = "WorldCollection";

    const std::vector<std::shared_ptr<const World>>& Worlds() const { return m_worlds; }

    // World ids must be unique within the collection.
    static std::shared_ptr<const WorldCollection> Read(const nlohmann::json& document, ContentReader& reader);

private:
    std::vector<std::shared_ptr<const World>> m_worlds;
};

}  // namespace quodra
