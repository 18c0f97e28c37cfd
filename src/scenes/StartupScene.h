// The startup scene: the services that live for the whole run (state, save, sound,
// haptics, particles and the data provider, kept across scene loads), the launch
// tracking, the game manager, which enters the first state, and the title screen.
#pragma once

namespace quodra::scenes {

// Builds the scene into the runtime's scene being loaded.
void BuildStartup();

}  // namespace quodra::scenes
