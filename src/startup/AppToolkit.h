// App-wide bookkeeping and switches: the install version and moment, the number of
// distinct days the app was used, the moment of the last pause, the screen's sleep and
// whether the pointer is over the UI.
#pragma once

#include <optional>
#include <string>

namespace quodra {

class AppToolkit {
public:
    // Records the install (when not yet recorded) and counts today as a launch day unless
    // the last counted launch was on the same local calendar day.
    static void TrackAppLaunch();
    static int GetLaunchDays();

    // Stores the current version and now as the install, unless both are already stored;
    // then logs the stored install version.
    static void TrackInstallation();
    static std::optional<std::string> GetInstallVersion();

    static void TrackAppPause();
    // Unix seconds of the last pause; 0 before any.
    static float GetLastAppPause();

    // true: the screen sleeps as the system says; false: it never sleeps.
    static void ToggleScreenDimming(bool enable);

    // Whether the primary pointer, or else the first touch's finger, is over the UI.
    static bool IsTouchingUI();
};

}  // namespace quodra
