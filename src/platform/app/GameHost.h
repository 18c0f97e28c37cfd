// Runs the game on a real or offscreen window: initialises SDL, opens the window and
// drives the Runtime's frames until the window closes, the game quits or --frames ends.
// Each frame the runtime's render system draws the world and the UI through the host's
// render backend when anything changed; the host then presents it, keeps Screen in step
// with the window, and waits as FramePacer says (not at all in --fixed-dt runs); a post
// to the runtime's MainThreadQueue ends an idle wait at once. With
// --screenshot, the last frame drawn is written as a PNG when the run ends.
#pragma once

#include "platform/app/FramePacer.h"
#include "platform/app/LaunchOptions.h"

#include <memory>
#include <string>

union SDL_Event;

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
    bool HandleEvent(const SDL_Event& event);  // false for a quit
    bool Wait(const FramePacer::Wait& wait);   // false when the window closed meanwhile
    static double Now();                       // seconds of a steady clock
    void UpdateScreen();
    void Present();
    bool SaveScreenshot();

    LaunchOptions m_options;
    std::unique_ptr<Platform> m_platform;
    std::string m_error;
};

}  // namespace quodra
