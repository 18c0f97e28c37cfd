// Runs the game on a real or offscreen window: initialises SDL, opens the window and
// drives the Runtime's frames until the window closes, the game quits or --frames ends.
// Each frame the runtime's render system draws the world and the UI through the host's
// render backend; the host presents it and keeps Screen in step with the window. With
// --screenshot, the last frame drawn is written as a PNG when the run ends.
#pragma once

#include "platform/app/LaunchOptions.h"

#include <memory>
#include <string>

namespace quodra {

class Runtime;

class GameHost {
public:
    explicit GameHost(LaunchOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Opens the window. False, with a one-line reason in Error(), when it cannot.
    bool Open(const std::string& title);
    const std::string& Error() const { return m_error; }

    // Installs the render system on the runtime, loads firstScene and runs frames until
    // the end. Returns the exit status (1 also when the screenshot cannot be written).
    int Run(Runtime& runtime, const std::string& firstScene);

private:
    struct Platform;

    int RunFrames(Runtime& runtime);
    bool PumpEvents();  // false once the window has been closed
    void UpdateScreen();
    void Present();
    bool SaveScreenshot();
    void WaitForNextFrame(int targetFrameRate, unsigned long long frameStartTicks);

    LaunchOptions m_options;
    std::unique_ptr<Platform> m_platform;
    std::string m_error;
};

}  // namespace quodra
