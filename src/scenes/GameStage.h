// The game stage of "Main", in world space: the mission sequencer with its backdrop, the
// dot-to-dot mission with its outline, line layer and chip, the scratch colouring mission
// with its drawing surface and stroke camera, and the framing that keeps the stage in the
// main camera's view.
#pragma once

#include "frame/PoolItem.h"

#include <vector>

namespace quodra {

class Camera;
class Missions;
class UiPictures;

namespace scenes {

struct GameStage {
    Missions* missions = nullptr;
    std::vector<PoolItem> poolItems;  // what the stage needs the pool to hold
};

// pictures: the screens' pictures, for the hint's crayon (null: no crayon shows).
GameStage CreateGameStage(Camera& camera, const UiPictures* pictures);

}  // namespace scenes
}  // namespace quodra
