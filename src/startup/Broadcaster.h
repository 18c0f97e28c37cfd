// The loader channel: a screen that starts a content load on a tap asks for the main
// scene's loading spinner here, and asks again to hide it when the load has answered. The
// main scene's controller listens while it is active; with no listener (outside the main
// scene) a request does nothing. Class-wide, no instance; header-only, so the screens use
// it without depending on the start-up library.
#pragma once

#include "platform/core/Event.h"

namespace quodra {

class Broadcaster {
public:
    Broadcaster() = delete;

    // Raises OnToggleLoaderRequested(display): true shows the spinner, false hides it.
    static void RequestToggleLoader(bool display) { OnToggleLoaderRequested.Raise(display); }

    // Subscribe when becoming active and unsubscribe when becoming inactive.
    static inline Event<bool> OnToggleLoaderRequested;
};

}  // namespace quodra
