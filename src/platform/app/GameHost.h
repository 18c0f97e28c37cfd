// Runs the game on a real or offscreen window: initialises SDL, opens the window and
// drives the Runtime's frames until the window closes, the game quits or --frames ends.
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

    // Loads firstScene and runs frames until the end. Returns the exit status.
    int Run(Runtime& runtime, const std::string& firstScene);

private:
    struct Platform;

    bool PumpEvents();  // false once the window has been closed
    void Present();
    void WaitForNextFrame(int targetFrameRate, unsigned long long frameStartTicks);

    LaunchOptions m_options;
    std::unique_ptr<Platform> m_platform;
    std::string m_error;
};

}  // namespace quodra
