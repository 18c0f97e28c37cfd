// Text that came from outside the game (a server's answer, a downloaded catalogue or
// file), made fit for a log line or an error message: what is not printable UTF-8 is
// escaped and the text is cut to a length, so a hostile server can neither forge lines,
// move the terminal's cursor or hide text behind direction marks, nor flood the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quodra {

class ServerText {
public:
    static constexpr std::size_t kMaxBytes = 160;

    // Printable UTF-8 stays as it is. Control characters (C0, DEL, C1), line and paragraph
    // separators, bidirectional marks, overrides and isolates, and bytes that are not well
    // formed UTF-8 become \xNN (one escape per byte); a backslash becomes \\. At most
    // maxBytes bytes of the result are kept, whole characters and escapes only, followed
    // by "..." when something was cut.
    static std::string Escape(std::string_view text, std::size_t maxBytes = kMaxBytes);
    // Whether the text is printable UTF-8: nothing in it would become \xNN.
    static bool IsPrintable(std::string_view text);
};

}  // namespace quodra
