// The system clipboard, for text a player may want to paste elsewhere (an address the
// game could not open). It needs the video subsystem, which the game host starts; before
// that, or where the system refuses, it reports failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class Clipboard {
public:
    // UTF-8 text. False, with the reason in error (if given), when the clipboard cannot take it.
    static bool SetText(std::string_view text, std::string* error = nullptr);
    // What the clipboard holds as text; nothing when it cannot be read.
    static std::optional<std::string> GetText();
};

}  // namespace quodra
