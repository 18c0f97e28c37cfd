// The game binary: parses the command line, sets up logging and folders, and runs the
// first scene on a window (or offscreen with --headless).
#include "platform/app/AppPaths.h"
#include "platform/app/GameHost.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "scenes/GameScenes.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quodra;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const LaunchOptions::Result parsed = LaunchOptions::Parse(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quodra: %s\n", parsed.error.c_str());
        return 2;
    }
    const LaunchOptions& options = parsed.options;
    if (options.showHelp) {
        std::fputs(LaunchOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("quodra %s\n", QUODRA_VERSION);
        return 0;
    }
    if (options.logFile) Log::OpenFile(*options.logFile);
    AppPaths::Configure(options.dataDir);
    PlayerPrefs::Install(PreferenceStore::Open(AppPaths::DataDir() / "prefs.sqlite"));
    const std::filesystem::path assets = AppPaths::ExecutableDir() / ".." / "assets";
    Resources::SetRoot(assets / "resources");

    std::optional<InputScript> script;
    if (options.script) {
        InputScript::Result loaded = InputScript::Load(*options.script);
        if (!loaded.error.empty()) {
            std::fprintf(stderr, "quodra: %s\n", loaded.error.c_str());
            return 2;
        }
        script = std::move(loaded.script);
    }

    GameHost host(options);
    if (!host.Open("Quodra")) {
        std::fprintf(stderr, "quodra: %s\n", host.Error().c_str());
        return 1;
    }
    Log::Info(std::string("Quodra ") + QUODRA_VERSION + (options.headless ? " (headless)" : ""));
    Runtime runtime;
    scenes::InstallContent(runtime, assets, AppPaths::CacheDir(), options.contentUrl);
    scenes::RegisterAll(runtime);
    if (script) runtime.FindOrInstall<InputSystem>().Play(std::move(*script));
    return host.Run(runtime, std::string(scenes::kStartup));
}
