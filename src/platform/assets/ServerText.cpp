/*
 * Walks text one UTF-8 sequence at a time, either rewriting what is not fit to print or reporting
 * that there is some. Escape and IsPrintable share Sequence, which decodes and checks, and
 * Printable, which judges the decoded code point. IsPrintable accepts a backslash although Escape
 * doubles it.
 */
#include "platform/assets/ServerText.h"

#include <cstdint>

namespace quodra {
namespace {

// Length of the well-formed UTF-8 sequence at the start of text and its code point; 0
// when it is not one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut).
std::size_t Sequence(std::string_view text, char32_t& point) {
    // The text must not be empty, as byte 0 is read unchecked; both callers loop only while bytes
    // remain.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, point = lead & 0x1f, min = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, point = lead & 0x0f, min = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, point = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3f);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes
    // must reach.
    if (point < min || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return 0;
    return length;
}

bool Printable(char32_t point) {
    if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) return false;          // C0, DEL, C1
    if (point == 0x2028 || point == 0x2029) return false;                          // line breaks
    if (point == 0x061c || point == 0x200e || point == 0x200f) return false;       // direction marks
    if ((point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069)) return false;
    return true;
}

std::string Escaped(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace

std::string ServerText::Escape(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t point = 0;
        const std::size_t length = Sequence(text.substr(i), point);
        std::string piece;
        if (length == 0) {
            // Only one byte is given up, and decoding resumes at the next, so a good character
            // after a stray byte survives.
            piece = Escaped(text.substr(i, 1));
        } else if (point == '\\') {
            // Doubling keeps real escapes distinct from text that merely spells out "\x41".
            piece = "\\\\";
        } else if (!Printable(point)) {
            piece = Escaped(text.substr(i, length));
        } else {
            piece = std::string(text.substr(i, length));
        }
        // Tested before appending, so no piece is split. With maxBytes 6, two control bytes of 4
        // characters each give the first escape and "...", which comes on top of the limit.
        if (out.size() + piece.size() > maxBytes) return out + "...";
        out += piece;
        i += length == 0 ? 1 : length;
    }
    return out;
}

bool ServerText::IsPrintable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t point = 0;
        const std::size_t length = Sequence(text.substr(i), point);
        if (length == 0 || !Printable(point)) return false;
        i += length;
    }
    return true;
}

}  // namespace quodra
