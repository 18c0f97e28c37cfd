// Opens a web address or a mail link with the system's default application. The way it
// is opened can be replaced, so that tests and headless runs never launch a browser.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quodra {

class UrlOpener {
public:
    // Opens url; on failure sets error to the reason and returns false.
    using Handler = std::function<bool(std::string_view url, std::string& error)>;

    // False, with one error line naming the address and the reason, when the address is
    // empty or cannot be opened.
    static bool Open(std::string_view url);

    // Replaces how addresses are opened and returns the handler used until now; an empty
    // handler puts the system's back.
    static Handler SetHandler(Handler handler);
};

}  // namespace quodra
