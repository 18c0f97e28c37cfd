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

namespace scenes {

struct GameStage {
    Missions* missions = nullptr;
    std::vector<PoolItem> poolItems;  // what the stage needs the pool to hold
};

GameStage CreateGameStage(Camera& camera);

}  // namespace scenes
}  // namespace quodra
