// Whether the screen may dim and sleep while the game runs. Values follow the engine's
// sleep time-out: SystemSetting leaves it to the system, NeverSleep keeps it awake.
#pragma once

namespace quodra {

class ScreenSleep {
public:
    static constexpr int SystemSetting = -2;
    static constexpr int NeverSleep = -1;

    // Other values log a warning and count as SystemSetting (no fixed time-outs here).
    // Without a video subsystem (tests, before the window opens) only the request is kept.
    static void SetSleepTimeout(int timeout);
    // The last time-out set; before any, what the video subsystem does (SDL keeps the
    // screen awake by default).
    static int SleepTimeout();
};

}  // namespace quodra
