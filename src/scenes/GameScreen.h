// The game screen of "Main": the view "game" over the stage, with its three round buttons
// (back to the level grid at the top left, play again and next picture at the bottom
// right), bound to the view and the view to the stage's sequencer.
#pragma once

namespace quodra {

class Missions;
class Transform;

namespace scenes {

void AddGameScreen(Transform& canvas, Missions& missions);

}  // namespace scenes
}  // namespace quodra
