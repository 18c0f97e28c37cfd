// The game's authored scenes, written as code: one builder file a scene (StartupScene,
// and the scenes to come beside it), the widgets they repeat in SceneWidgets, and here the
// list of scenes the runtime can load and the content facility they play from.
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

// After the start, play this level ("farm/cow") instead of opening the home screen.
void PlayLevelAtStart(Runtime& runtime, const std::string& worldSlashLevel);

// A player that plays the levels by itself through the input path (demos, the bot's runs).
void PlayByItself(Runtime& runtime);

// Starts on the runtime what the first scene's first frame shows (the splash's pictures),
// to be called before the window opens so that the two overlap.
void PrepareFirstScreen(Runtime& runtime);

}  // namespace scenes
}  // namespace quodra
