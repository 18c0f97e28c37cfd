// The game binary's command line, parsed in one place.
#pragma once

#include "platform/app/SystemLanguage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

struct LaunchOptions {
    int windowWidth = 1280;   // pixels
    int windowHeight = 720;
    bool fullscreen = false;
    bool windowGiven = false;  // --window or --fullscreen: the remembered window is not used
    bool headless = false;     // offscreen video, dummy audio: no display or sound device
    std::optional<long> frames;           // quit after this many frames
    std::optional<double> fixedDeltaTime;  // seconds each frame advances both clocks by
    std::optional<std::filesystem::path> dataDir;  // preferences and caches
    std::optional<std::filesystem::path> logFile;
    std::optional<std::filesystem::path> script;  // scripted pointer input (see InputScript.h)
    std::optional<std::filesystem::path> screenshot;  // PNG of the last frame, written at exit
    std::optional<std::filesystem::path> frameTimes;  // each frame's work in milliseconds, written at exit
    std::optional<std::string> contentUrl;  // http(s) address of the remote content, instead of the build's
    // The language to play in instead of the device's, for this run (never stored as the device's).
    std::optional<SystemLanguage> locale;
    // WORLD/LEVEL: after the start, play this level instead of opening the home screen.
    std::optional<std::string> level;
    bool autoplay = false;     // the levels play themselves through the input path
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
