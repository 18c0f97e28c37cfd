// Percent-encoding of text for the query part of a URL (and for mailto: fields).
//
// Each UTF-8 byte of the text is kept or encoded:
// - kept as it is: the ASCII letters A-Z and a-z, the digits 0-9, and - _ .
// - a space becomes "+"
// - every other byte becomes "%XX", XX its value in upper-case hex (so "+" itself is
//   "%2B", "é" is "%C3%A9")
#pragma once

#include <string>
#include <string_view>

namespace quodra {

class UrlEscape {
public:
    static std::string Escape(std::string_view text);
};

}  // namespace quodra
