// The game's authored scenes, written as code: each builder creates the scene's
// objects and configures their components.
#pragma once

#include <string_view>

namespace quodra {

class Runtime;

namespace scenes {

// The scene the game opens first.
inline constexpr std::string_view kStartup = "Startup";

void RegisterAll(Runtime& runtime);

// The startup scene: the state and save managers (kept across scene loads), the launch
// tracking, the game manager, which enters the first state, and the title screen.
void BuildStartup();

}  // namespace scenes
}  // namespace quodra
