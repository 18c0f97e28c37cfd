/*
 * Reads JSON text piece by piece as the caller asks for it, moving one position, m_at, along the
 * text. Peek names the next value; BeginObject or BeginArray opens a container, and NextMember or
 * NextElement then steps through it until it returns false, with each value read or skipped in
 * between. m_firstInContainer keeps one flag for each container opened this way, which decides
 * where a comma is due. Malformed text ends in Fail, which throws with the current offset, and the
 * reader does not rewind afterwards.
 */
#include "storage/JsonReader.h"

#include <stdexcept>

namespace quodra {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes code points up to 0x10FFFF that are not surrogates, which AppendEscape sees to. The lead
// byte carries the top bits and each later byte six more: 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string_view JsonReader::NameOf(Kind kind) {
    switch (kind) {
        case Kind::Object: return "object";
        case Kind::Array: return "array";
        case Kind::String: return "string";
        case Kind::Number: return "number";
        case Kind::Boolean: return "boolean";
        case Kind::Null: return "null";
        case Kind::End: break;
    }
    return "end of text";
}

// Does not return. The offset is wherever m_at stands, so callers leave it on the offending
// character.
void JsonReader::Fail(std::string_view reason) const {
    throw std::invalid_argument("invalid JSON at offset " + std::to_string(m_at) + ": " + std::string(reason));
}

void JsonReader::SkipWhitespace() {
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++m_at;
    }
}

void JsonReader::Expect(char c) {
    SkipWhitespace();
    if (m_at >= m_text.size() || m_text[m_at] != c) Fail(std::string("expected '") + c + "'");
    ++m_at;
}

// Moves over whitespace only, so asking again gives the same answer. A literal is checked in full
// here, but a number only by its first character; SkipNumber checks the rest.
JsonReader::Kind JsonReader::Peek() {
    SkipWhitespace();
    if (m_at >= m_text.size()) return Kind::End;
    const char c = m_text[m_at];
    switch (c) {
        case '{': return Kind::Object;
        case '[': return Kind::Array;
        case '"': return Kind::String;
        case 't': CheckLiteral("true"); return Kind::Boolean;
        case 'f': CheckLiteral("false"); return Kind::Boolean;
        case 'n': CheckLiteral("null"); return Kind::Null;
        default: break;
    }
    if (c == '-' || IsDigit(c)) return Kind::Number;
    Fail(std::string("unexpected character '") + c + "'");
}

void JsonReader::StartContainer(char open) {
    // Throws before the flag is pushed, so a mismatch leaves the nesting unchanged.
    Expect(open);
    m_firstInContainer.push_back(true);
}

bool JsonReader::NextInContainer(char close) {
    if (m_firstInContainer.empty()) Fail("no object or array is open");
    SkipWhitespace();
    if (m_at >= m_text.size()) Fail("unexpected end of text");
    // Tested before the comma, so that an empty container ends at once. The closing character is
    // consumed here, which is why there is no call for ending a container.
    if (m_text[m_at] == close) {
        ++m_at;
        m_firstInContainer.pop_back();
        return false;
    }
    // A comma before every element but the first; a trailing one fails at the value.
    if (!m_firstInContainer.back()) Expect(',');
    // In [1,2] the first call finds the flag set and wants no comma, the second requires one, and
    // the third meets the bracket and drops the flag.
    m_firstInContainer.back() = false;
    return true;
}

void JsonReader::BeginObject() { StartContainer('{'); }

bool JsonReader::NextMember(std::string& name) {
    if (!NextInContainer('}')) return false;
    // ReadStringInto appends, so the previous name has to go first.
    name.clear();
    ReadMemberName(&name);
    return true;
}

void JsonReader::BeginArray() { StartContainer('['); }

bool JsonReader::NextElement() { return NextInContainer(']'); }

// Leaves m_at behind the colon, ready for the value. With a null out the name is checked but not
// kept.
void JsonReader::ReadMemberName(std::string* out) {
    SkipWhitespace();
    if (m_at >= m_text.size() || m_text[m_at] != '"') Fail("expected a member name");
    ReadStringInto(out);
    Expect(':');
}

std::string JsonReader::ReadString() {
    std::string out;
    ReadString(out);
    return out;
}

void JsonReader::ReadString(std::string& out) {
    // Peek also skips the whitespace, which puts m_at on the opening quote as ReadStringInto
    // requires.
    if (Peek() != Kind::String) Fail("expected a string");
    // Cleared only after the test, so a value of another kind leaves the caller's string alone.
    out.clear();
    ReadStringInto(&out);
}

// Appends the decoded text to out, or only checks it when out is null, as Skip does. Each round
// takes a plain run, possibly empty, and then the one thing that stopped it: the closing quote, an
// escape, a multi-byte character or an error.
void JsonReader::ReadStringInto(std::string* out) {
    ++m_at;  // the opening quote, checked by the caller
    while (true) {
        // Plain ASCII runs are copied at once.
        const std::size_t runStart = m_at;
        while (m_at < m_text.size()) {
            // Compared as unsigned, because with a signed char the bytes from 0x80 up would be
            // negative and pass for control characters.
            const auto byte = static_cast<unsigned char>(m_text[m_at]);
            if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') break;
            ++m_at;
        }
        if (out) out->append(m_text.data() + runStart, m_at - runStart);
        if (m_at >= m_text.size()) Fail("unterminated string");
        const auto byte = static_cast<unsigned char>(m_text[m_at]);
        if (byte == '"') {
            ++m_at;
            return;
        }
        if (byte == '\\') {
            AppendEscape(out);
        } else if (byte < 0x20) {
            Fail("control character in a string");
        } else {
            const std::size_t start = m_at;
            // Moves m_at past the sequence, so the bytes from start up to there can be copied
            // unchanged.
            CheckUtf8Sequence();
            if (out) out->append(m_text.data() + start, m_at - start);
        }
    }
}

void JsonReader::AppendEscape(std::string* out) {
    ++m_at;  // the backslash
    if (m_at >= m_text.size()) Fail("unterminated string");
    const char c = m_text[m_at++];
    char plain = 0;
    switch (c) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            unsigned code = ReadHex4();
            if (code >= 0xDC00 && code <= 0xDFFF) Fail("a low surrogate without a high one");
            if (code >= 0xD800 && code <= 0xDBFF) {
                // Near the end of the text substr returns fewer characters, which compare unequal
                // and fail here.
                if (m_text.substr(m_at, 2) != "\\u") Fail("a high surrogate without a low one");
                m_at += 2;
                const unsigned low = ReadHex4();
                if (low < 0xDC00 || low > 0xDFFF) Fail("a high surrogate without a low one");
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out) AppendUtf8(*out, code);
            return;
        }
        default:
            // Steps back so that the reported offset is that of the unknown escape character.
            --m_at;
            Fail("invalid escape");
    }
    if (out) *out += plain;
}

// Reads exactly four digits of either case and leaves m_at behind them: "00e9" runs through 0, 0
// and 14 to 14 * 16 + 9 = 233.
unsigned JsonReader::ReadHex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_at >= m_text.size()) Fail("unterminated string");
        const char c = m_text[m_at];
        unsigned digit = 0;
        if (IsDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            Fail("invalid \\u escape");
        code = code * 16 + digit;
        ++m_at;
    }
    return code;
}

void JsonReader::CheckUtf8Sequence() {
    const auto lead = static_cast<unsigned char>(m_text[m_at]);
    std::size_t length = 0;
    unsigned code = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so refusing them here spares
    // two-byte sequences the later test. Leads above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        Fail("invalid UTF-8");
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (m_text.size() - m_at < length) Fail("invalid UTF-8");
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(m_text[m_at + i]);
        if ((next & 0xC0) != 0x80) Fail("invalid UTF-8");
        // For 0xC3 0xA9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    // The bytes E0 80 80 decode to 0, an overlong form, and F4 90 80 80 to 0x110000, past the end.
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) Fail("invalid UTF-8");
    m_at += length;
}

// Needs m_at on the minus or digit that Peek saw. The value is not computed, so a number of any
// size passes.
void JsonReader::SkipNumber() {
    auto digits = [this] {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && IsDigit(m_text[m_at])) ++m_at;
        return m_at > start;
    };
    if (m_text[m_at] == '-') ++m_at;
    // A leading zero stands alone: in "01" the number ends after the 0, and the 1 then fails where
    // a comma, a closing character or the end is due.
    if (m_at < m_text.size() && m_text[m_at] == '0')
        ++m_at;
    else if (!digits())
        Fail("invalid number");
    if (m_at < m_text.size() && m_text[m_at] == '.') {
        ++m_at;
        if (!digits()) Fail("invalid number");
    }
    if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
        ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) ++m_at;
        if (!digits()) Fail("invalid number");
    }
}

void JsonReader::CheckLiteral(std::string_view literal) const {
    // Compares only the literal's own length, so "nullx" passes here and fails at the x when the
    // next step looks for what follows.
    if (m_text.substr(m_at, literal.size()) != literal) Fail("invalid literal");
}

void JsonReader::Skip() {
    // Iterative, so that deeply nested text cannot exhaust the stack.
    std::vector<char> open;  // closing characters of the containers being skipped
    while (true) {
        switch (Peek()) {
            case Kind::Object:
            case Kind::Array: {
                const char close = m_text[m_at] == '{' ? '}' : ']';
                ++m_at;
                SkipWhitespace();
                // An empty container is already a complete value, so it goes straight to the
                // closing loop below.
                if (m_at < m_text.size() && m_text[m_at] == close) {
                    ++m_at;
                    break;
                }
                open.push_back(close);
                // In an object a name and colon come before the value; in an array the value
                // follows directly.
                if (close == '}') ReadMemberName(nullptr);
                continue;  // the first value inside
            }
            case Kind::String: ReadStringInto(nullptr); break;
            case Kind::Number: SkipNumber(); break;
            // The lengths of "true" and "false".
            case Kind::Boolean: m_at += m_text[m_at] == 't' ? 4 : 5; break;  // checked by Peek
            case Kind::Null: m_at += 4; break;
            case Kind::End: Fail("unexpected end of text");
        }
        // A value is complete: close what it completes, or move on to the next value.
        while (true) {
            // For {"a":[1,2]} the stack holds } and then ]. The comma after 1 leads to the next
            // value, the bracket and the brace after 2 are popped in turn, and the empty stack
            // ends the skip.
            if (open.empty()) return;
            SkipWhitespace();
            if (m_at >= m_text.size()) Fail("unexpected end of text");
            const char c = m_text[m_at];
            if (c == open.back()) {
                ++m_at;
                open.pop_back();
                // The container just closed is itself a value of the one around it, so the same
                // test runs again.
                continue;
            }
            if (c != ',') Fail(std::string("expected ',' or '") + open.back() + "'");
            ++m_at;
            if (open.back() == '}') ReadMemberName(nullptr);
            // Back to the outer loop for the next value. After a trailing comma in an array, Peek
            // meets the bracket there and fails.
            break;
        }
    }
}

void JsonReader::ExpectEnd() {
    // Trailing whitespace is allowed, since Peek passes over it first.
    if (Peek() != Kind::End) Fail("unexpected text after the value");
}

}  // namespace quodra
