/*
 * Tests the JSON reader in two uses: skipping a whole value to check that the text is valid, and
 * stepping through members and elements in the order they stand. Check turns the reader's
 * exception into a string, so valid and invalid texts can be compared in tables, with the offset
 * of the error as part of the expected text.
 */
#include "storage/JsonReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quodra {
namespace {

// Reads one whole value; the error text, or "" when the text is valid JSON.
std::string Check(std::string_view text) {
    try {
        JsonReader reader(text);
        reader.Skip();
        // Skip stops after one value, so it takes ExpectEnd to notice what follows: in 01 the
        // number ends after the 0 and the error is at offset 1.
        reader.ExpectEnd();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

TEST(JsonReaderTest, EveryKindOfValidValueIsAccepted) {
    for (const char* text : {"0", "-0", "12", "-3.25", "1e9", "2.5E-3", "6e+2", "true", "false", "null", R"("")",
                             R"("a\"\\\/\b\f\n\r\t\u0041\uD83D\uDE00")",
                             "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "[]", "{}",
                             " [ 1 , [ ] , { } , { \"a\" : [ null ] } ]\n", R"({"a":{"b":{"c":[1,2,{"d":"e"}]}}})"})
        EXPECT_EQ(Check(text), "") << text;
}

TEST(JsonReaderTest, InvalidTextFailsNamingWhereAndWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Offsets count bytes from 0. A number fails where a digit is missing (1. at 2), a bad literal
    // at its first letter, a lone surrogate just after its six-character escape (7), and bad UTF-8
    // at the first byte of the sequence.
    const Case cases[] = {
        {"", "invalid JSON at offset 0: unexpected end of text"},
        {"[1,]", "invalid JSON at offset 3: unexpected character ']'"},
        {"[,1]", "invalid JSON at offset 1: unexpected character ','"},
        {"[1 2]", "invalid JSON at offset 3: expected ',' or ']'"},
        {"[1}", "invalid JSON at offset 2: expected ',' or ']'"},
        {R"({"a"})", "invalid JSON at offset 4: expected ':'"},
        {R"({"a":1,})", "invalid JSON at offset 7: expected a member name"},
        {"{'a':1}", "invalid JSON at offset 1: expected a member name"},
        {"01", "invalid JSON at offset 1: unexpected text after the value"},
        {"1.", "invalid JSON at offset 2: invalid number"},
        {"-", "invalid JSON at offset 1: invalid number"},
        {"1e", "invalid JSON at offset 2: invalid number"},
        {"tru", "invalid JSON at offset 0: invalid literal"},
        {"nope", "invalid JSON at offset 0: invalid literal"},
        {"\"abc", "invalid JSON at offset 4: unterminated string"},
        {R"("\x")", "invalid JSON at offset 2: invalid escape"},
        {R"("\u12")", R"(invalid JSON at offset 5: invalid \u escape)"},
        {R"("\ud83d")", "invalid JSON at offset 7: a high surrogate without a low one"},
        {R"("\ude00")", "invalid JSON at offset 7: a low surrogate without a high one"},
        {"\"a\x01\"", "invalid JSON at offset 2: control character in a string"},
        {"\"\xC3\"", "invalid JSON at offset 1: invalid UTF-8"},
        {"\"\xC0\xAF\"", "invalid JSON at offset 1: invalid UTF-8"},          // overlong
        {"\"\xED\xA0\x80\"", "invalid JSON at offset 1: invalid UTF-8"},      // an encoded surrogate
        {"\"\xF4\x90\x80\x80\"", "invalid JSON at offset 1: invalid UTF-8"},  // past U+10FFFF
        {"[[[", "invalid JSON at offset 3: unexpected end of text"},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.text), c.error) << c.text;
}

TEST(JsonReaderTest, DeeplyNestedTextIsSkippedWithoutRecursion) {
    const std::size_t depth = 200'000;
    // A reader that called itself for each level would need 200'000 nested calls here and could
    // run out of stack.
    EXPECT_EQ(Check(std::string(depth, '[') + std::string(depth, ']')), "");
    // One closing bracket short: the depth must still be counted, not just the brackets passed
    // over.
    EXPECT_NE(Check(std::string(depth, '[') + std::string(depth - 1, ']')), "");
}

TEST(JsonReaderTest, MembersAndElementsAreVisitedInTextOrder) {
    JsonReader reader(R"( {"name": "Ada", "tags": ["x", "y\u00e9"], "skip": {"n": [1]}} )");
    std::string name;
    std::string values;
    reader.BeginObject();
    // Each branch consumes the whole value before NextMember is called again, which puts the next
    // member's name into the same string.
    while (reader.NextMember(name)) {
        values += name + "=";
        if (name == "name") {
            values += reader.ReadString();
        } else if (name == "tags") {
            reader.BeginArray();
            while (reader.NextElement()) values += reader.ReadString() + ",";
        } else {
            // Peek only tells the kind; the object is still there for Skip to pass over.
            EXPECT_EQ(reader.Peek(), JsonReader::Kind::Object);
            reader.Skip();
        }
        values += ";";
    }
    reader.ExpectEnd();
    EXPECT_EQ(values, "name=Ada;tags=x,y\xC3\xA9,;skip=;");
}

}  // namespace
}  // namespace quodra
