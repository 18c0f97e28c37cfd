// The jigsaw of the game stage: mission three, and the board in a space of its own where
// one unit is one picture pixel, its starting spots read from the baked board layout.
// Mission three's picture is the colouring's: painted, it darkens into the jigsaw's guide,
// and at the finale it shows in full colour again or gives way to the finale's figure.
#pragma once

namespace quodra {

class GameObject;
class MissionThree;
class PuzzleCreator;
class SpriteRenderer;
class Transform;

namespace scenes {

struct JigsawStage {
    MissionThree* mission = nullptr;
    PuzzleCreator* board = nullptr;
    GameObject* shown = nullptr;  // what the sequencer shows while the jigsaw runs
};

// Builds it under the stage; the caller binds its events.
JigsawStage AddJigsaw(Transform& stage, SpriteRenderer& picture);

}  // namespace scenes
}  // namespace quodra
