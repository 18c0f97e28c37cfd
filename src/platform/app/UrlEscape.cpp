/*
 * Builds the escaped text in one pass, byte by byte, with no need to decode characters.
 */
#include "platform/app/UrlEscape.h"

namespace quodra {
namespace {

// ASCII only: the locale must not decide what reaches a URL unescaped.
bool Kept(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.';
}

}  // namespace

std::string UrlEscape::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that the shift below gives 0 to 15: 0xE9 splits into 14 and 9, written
        // "%E9". A negative char would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (Kept(byte)) {
            escaped += c;
        } else if (byte == ' ') {
            escaped += '+';
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

}  // namespace quodra
