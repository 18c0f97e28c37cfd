// A strict pull reader of JSON text (RFC 8259) for records that read their own members:
// values come in text order, strings are decoded (escapes, UTF-8 checked), and values a
// record does not know are checked and skipped. Much faster than building a document
// first, which matters for records read on every query. Bad text throws
// std::invalid_argument("invalid JSON at offset <n>: <reason>").
//
//   reader.BeginObject();
//   while (reader.NextMember(name)) { if (name == "a") a = reader.ReadString(); else reader.Skip(); }
//   reader.ExpectEnd();
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class JsonReader {
public:
    enum class Kind { Object, Array, String, Number, Boolean, Null, End };

    explicit JsonReader(std::string_view text) : m_text(text) {}

    // The kind of the next value (End when only whitespace is left); throws when the text
    // there begins no value.
    Kind Peek();
    // "object", "array", "string", "number", "boolean", "null" or "end of text".
    static std::string_view NameOf(Kind kind);

    void BeginObject();
    // The next member's name, its colon read; false once the closing brace is read.
    bool NextMember(std::string& name);
    void BeginArray();
    // True when another element follows; false once the closing bracket is read.
    bool NextElement();

    std::string ReadString();
    // The same into out, reusing its storage (no allocation once it is large enough).
    void ReadString(std::string& out);
    // Checks and passes over the next value, whatever it is.
    void Skip();
    // Only whitespace may follow.
    void ExpectEnd();

private:
    [[noreturn]] void Fail(std::string_view reason) const;
    void SkipWhitespace();
    void Expect(char c);
    void StartContainer(char open);
    bool NextInContainer(char close);
    void ReadMemberName(std::string* out);  // with its colon; null: check only
    void ReadStringInto(std::string* out);  // null: check only
    void AppendEscape(std::string* out);
    unsigned ReadHex4();
    void CheckUtf8Sequence();
    void SkipNumber();
    void CheckLiteral(std::string_view literal) const;

    std::string_view m_text;
    std::size_t m_at = 0;
    std::vector<bool> m_firstInContainer;  // one a container opened by Begin*, innermost last
};

}  // namespace quodra
