// The parental gate's part of "Main": a dimming overlay over the whole screen and, in
// the middle, a panel with the typed year above a ten-key pad (three rows of three, then
// 0 with the backspace key beside it), and the countdown that takes their place while
// the keypad rests. Laid out in the reference 1920 x 1080, it fits every canvas from 4:3
// to 21:9 as it is.
#pragma once

namespace quodra {

class Transform;
class UiPictures;

namespace scenes {

void AddAgeGateScreen(Transform& canvas, const UiPictures* pictures);

}  // namespace scenes
}  // namespace quodra
