// Application-wide switches of the current Runtime that game code sets.
#pragma once

namespace quodra {

class Application {
public:
    // Frames per second the frame loop aims at; -1 runs as fast as the display allows.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Ends the frame loop after the current frame.
    static void Quit();
};

}  // namespace quodra
