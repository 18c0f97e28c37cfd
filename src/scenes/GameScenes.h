// The game's authored scenes, written as code: each builder creates the scene's
// objects and configures their components.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class Runtime;

namespace scenes {

// The scene the game opens first.
inline constexpr std::string_view kStartup = "Startup";

void RegisterAll(Runtime& runtime);

// Installs the content facility the startup scene's data provider uses: the embedded
// collection below assetsDir, the download cache in cacheDir/remote, and the remote
// content at contentUrl instead of the build's address when one is given.
void InstallContent(Runtime& runtime, const std::filesystem::path& assetsDir, const std::filesystem::path& cacheDir,
                    const std::optional<std::string>& contentUrl);

// The startup scene: the state, save, sound, haptics and particle services and the data
// provider (kept across scene loads), the launch tracking, the game manager, which
// enters the first state, and the title screen.
void BuildStartup();

}  // namespace scenes
}  // namespace quodra
