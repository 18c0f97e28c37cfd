// One authored rule of the view manager: when the game enters State, open View.
#pragma once

#include <string>

namespace quodra {

struct StateToViewLink {
    std::string State;  // an id of the StateIds list
    std::string View;   // an id of the ViewIds list
};

}  // namespace quodra
