/*
 * Copies what a card shows out of its world; without a world the defaults stay, which make it the
 * download card.
 */
#include "screens/WorldCellData.h"

#include "content/World.h"
#include "localization/LocalizeExtensions.h"

namespace quodra {

WorldCellData::WorldCellData(std::shared_ptr<const quodra::World> world) : World(std::move(world)) {
    if (!World) return;
    ID = World->ID();
    Name = Localize(ID);
    ColorTop = World->ColorTextTop();
    ColorBottom = World->ColorTextBottom();
    IsLoadingPlaceholder = false;
}

}  // namespace quodra
