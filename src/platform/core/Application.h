// Application-wide switches of the current Runtime that game code sets.
#pragma once

namespace quodra {

class Application {
public:
    // Frames per second the frame loop aims at; -1 runs as fast as the display allows.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // True while the first screen waits for its pictures: the host then leaves what can
    // wait (the audio device) until it is shown. The startup scene sets and clears it.
    static void SetFirstScreenPending(bool pending);
    // Ends the frame loop after the current frame.
    static void Quit();
};

}  // namespace quodra
