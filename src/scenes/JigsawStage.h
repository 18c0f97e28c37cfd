// The jigsaw of the game stage: mission three with its guide picture, and the board in a
// space of its own where one unit is one picture pixel, its starting spots read from the
// baked board layout.
#pragma once

namespace quodra {

class GameObject;
class MissionThree;
class PuzzleCreator;
class Transform;

namespace scenes {

struct JigsawStage {
    MissionThree* mission = nullptr;
    PuzzleCreator* board = nullptr;
    GameObject* shown = nullptr;  // what the sequencer shows while the jigsaw runs
};

// Builds it under the stage; the caller binds its events.
JigsawStage AddJigsaw(Transform& stage);

}  // namespace scenes
}  // namespace quodra
