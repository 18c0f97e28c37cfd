// The main scene, loaded by name once the splash is done: the game's state, its views
// under one canvas (each screen adds itself here in a file of its own), the camera, the
// gestures, the particles and the pool, and the controller with the seasonal background
// and the loading spinner.
#pragma once

#include <string_view>

namespace quodra::scenes {

inline constexpr std::string_view kMain = "Main";

// Builds the scene into the runtime's scene being loaded.
void BuildMain();

}  // namespace quodra::scenes
