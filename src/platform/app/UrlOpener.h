// Opens a web address or a mail link with the system's default application, and says
// afterwards whether anything could. On Linux desktops the address goes to `xdg-open`,
// started without a shell (the address is one argument, never parsed), and its exit
// status, waited for on a thread of its own, is the answer; elsewhere SDL_OpenURL answers
// at once. The way addresses are opened can be replaced: headless runs only log them
// (GameHost), tests record them.
//
// Answers come back on the main thread, through the current Runtime's MainThreadQueue,
// in the frame after the opener finished (or at once, inside Open, when the outcome is
// known then). An opener that keeps running (a browser started in the foreground) simply
// answers when it ends; nothing waits for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quodra {

struct UrlOpenResult {
    bool opened = false;
    std::string error;  // why not, when not opened
};

class UrlOpener {
public:
    using Done = std::function<void(const UrlOpenResult& result)>;
    // Opens url and calls finish exactly once: inside the call, or later on the main thread.
    using Handler = std::function<void(std::string_view url, Done finish)>;

    // Opens url; done (may be empty) hears the outcome on the main thread. A failure logs
    // one error line naming the address and the reason. An empty address fails at once
    // and never reaches the handler.
    static void Open(std::string_view url, Done done = {});

    // Replaces how addresses are opened and returns the handler used until now; an empty
    // handler puts the system's back.
    static Handler SetHandler(Handler handler);

    // The system's way, as described above.
    static Handler SystemHandler();
    // Only logs "[UrlOpener] Headless run, not opened: <url>" and answers opened: nobody
    // is there to see a browser or a popup.
    static Handler LoggingHandler();
};

}  // namespace quodra
