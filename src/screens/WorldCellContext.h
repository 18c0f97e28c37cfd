// What the world carousel shares with its cards: where a card's taps go, which card is
// centred, and the cards' animations.
#pragma once

#include "screens/WorldCardAnimations.h"
#include "screens/WorldCellData.h"

#include <functional>

namespace quodra {

class WorldCellContext {
public:
    std::function<void(const WorldCellData&)> OnCellClicked;   // a tap on the centred card
    std::function<void(const WorldCellData&)> OnCellSelected;  // a tap on a side card
    int selectedIndex = -1;  // the item the strip is centred on (or scrolling to)
    WorldCardAnimations animations;
};

}  // namespace quodra
