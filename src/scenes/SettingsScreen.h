// The settings screen's part of "Main": the three switches with their signs and words, the
// terms, privacy and contact buttons, the way back home, and the popup of an address that
// nothing could open. In a language written right to left the rows run from the right
// and the back button sits at the top right, pointing right.
#pragma once

#include <memory>

namespace quodra {

class Transform;
class UiPictures;

namespace scenes {

void AddSettingsScreen(Transform& canvas, const std::shared_ptr<const UiPictures>& pictures);

}  // namespace scenes
}  // namespace quodra
