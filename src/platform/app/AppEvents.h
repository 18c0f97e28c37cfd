// Class-wide events for the app going to the background and coming back: on phones and
// tablets when the system sends the app away or returns it, on desktops when the window
// is minimised or restored. The host reports what the platform says; repeats are folded,
// so OnPause and OnResume always alternate, starting with OnPause.
#pragma once

#include "platform/core/Event.h"

namespace quodra {

class AppEvents {
public:
    static Event<> OnPause;   // the app is about to be hidden; save what must survive
    static Event<> OnResume;  // the app is shown again after a pause

    // Raises OnPause, unless the app is already paused.
    static void NotifyPaused();
    // Raises OnResume when the app is paused; otherwise does nothing.
    static void NotifyResumed();
    static bool IsPaused();
};

}  // namespace quodra
