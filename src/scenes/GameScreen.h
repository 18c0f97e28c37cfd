// The game screen of "Main": the view "game" over the stage, with its three round buttons
// (back to the level grid at the top left, play again and next picture at the bottom
// right), bound to the view and the view to the stage's sequencer.
#pragma once

#include <memory>

namespace quodra {

class Missions;
class Transform;
class UiPictures;

namespace scenes {

void AddGameScreen(Transform& canvas, Missions& missions, const UiPictures* pictures);

// The screens' pictures as the build lists them; null, logged, when they cannot be read.
std::shared_ptr<const UiPictures> ReadUiPictures();

}  // namespace scenes
}  // namespace quodra
