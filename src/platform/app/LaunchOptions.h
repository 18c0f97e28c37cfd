// The game binary's command line, parsed in one place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

struct LaunchOptions {
    int windowWidth = 1280;   // pixels
    int windowHeight = 720;
    bool fullscreen = false;
    bool headless = false;     // offscreen video, dummy audio: no display or sound device
    std::optional<long> frames;           // quit after this many frames
    std::optional<double> fixedDeltaTime;  // seconds each frame advances both clocks by
    std::optional<std::filesystem::path> dataDir;  // preferences and caches
    std::optional<std::filesystem::path> logFile;
    bool showVersion = false;
    bool showHelp = false;

    struct Result;
    static Result Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

struct LaunchOptions::Result {
    LaunchOptions options;
    std::string error;  // empty when the command line is valid
};

}  // namespace quodra
