// One card of the world carousel: a world with its localised name and colours, or the
// download card (no world) shown while the downloadable worlds are on their way.
#pragma once

#include "platform/core/Color.h"

#include <memory>
#include <string>

namespace quodra {

class World;

class WorldCellData {
public:
    // Null gives the download card.
    explicit WorldCellData(std::shared_ptr<const quodra::World> world);

    std::string ID;
    std::string Name;
    std::shared_ptr<const quodra::World> World;
    Color ColorTop{0.0f, 0.0f, 0.0f, 0.0f};
    Color ColorBottom{0.0f, 0.0f, 0.0f, 0.0f};
    bool IsLoadingPlaceholder = true;

    bool operator==(const WorldCellData& other) const {
        return ID == other.ID && IsLoadingPlaceholder == other.IsLoadingPlaceholder && World == other.World;
    }
};

}  // namespace quodra
