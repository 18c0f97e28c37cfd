// The game binary: parses the command line, sets up logging and folders, and runs the
// first scene on a window (or offscreen with --headless).
#include "platform/app/AppPaths.h"
#include "platform/app/GameHost.h"
#include "platform/app/LaunchFileCheck.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "scenes/GameScenes.h"
#include "services/RandomSource.h"
#include "startup/EngineAnalyticsDisabler.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// A command line the game does not take: one line on stderr, and status 2.
int Refuse(const std::string& problem) {
    std::fprintf(stderr, "quodra: %s\n", problem.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quodra;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const LaunchOptions::Result parsed = LaunchOptions::Parse(args);
    if (!parsed.error.empty()) return Refuse(parsed.error);
    const LaunchOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(LaunchOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("quodra %s\n", QUODRA_VERSION);
        return 0;
    }

    // Every file the command line names is checked, and the script loaded, before anything
    // is created or opened: a command line that is refused leaves the disk as it was.
    AppPaths::Configure(options.dataDir);
    const LaunchFileCheck::GameFiles gameFiles{.store = AppPaths::PreferenceFile(),
                                               .cacheFolder = AppPaths::CacheDir()};
    if (std::string problem = LaunchFileCheck::Check(options, gameFiles); !problem.empty()) return Refuse(problem);
    std::optional<InputScript> script;
    if (options.script) {
        InputScript::Result loaded = InputScript::Load(*options.script);
        if (!loaded.error.empty()) return Refuse(loaded.error);
        script = std::move(loaded.script);
    }
    if (options.logFile) {
        std::string whyNot;
        if (!Log::OpenFile(*options.logFile, &whyNot))
            return Refuse("--log-file " + options.logFile->string() + ": cannot be opened (" + whyNot + ")");
    }

    PlayerPrefs::Install(PreferenceStore::Open(AppPaths::PreferenceFile()));
    const std::filesystem::path assets = AppPaths::AssetsDir();
    Resources::SetRoot(assets / "resources");

    // A fixed-step run repeats exactly, the jigsaw's scatter and the bot's picks included.
    if (options.fixedDeltaTime) RandomSource::Seed(1);

    GameHost host(options);  // made first so that it outlives the runtime and its textures
    // Before the first scene: the engine's own reporting stays off.
    EngineAnalyticsDisabler::RegisterStartupHook();
    Runtime runtime;
    scenes::InstallContent(runtime, assets, AppPaths::CacheDir(), options.contentUrl);
    scenes::RegisterAll(runtime);
    if (options.level) scenes::PlayLevelAtStart(runtime, *options.level);
    if (options.autoplay) scenes::PlayByItself(runtime);
    // The splash's pictures decode on the workers while the window opens.
    scenes::PrepareFirstScreen(runtime);
    if (!host.Open("Quodra")) {
        std::fprintf(stderr, "quodra: %s\n", host.Error().c_str());
        return 1;
    }
    Log::Info(std::string("Quodra ") + QUODRA_VERSION + (options.headless ? " (headless)" : ""));
    if (script) runtime.FindOrInstall<InputSystem>().Play(std::move(*script));
    return host.Run(runtime, std::string(scenes::kStartup));
}
