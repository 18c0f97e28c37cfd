/*
 * Checks how text is made fit to print: printable UTF-8 passes through, while control characters,
 * direction marks and malformed sequences come out as one \xNN per byte. The second test checks
 * that a length limit never splits a letter or an escape.
 */
#include "platform/assets/ServerText.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

TEST(ServerTextTest, OnlyPrintableUtf8IsKeptAsItIs) {
    struct Case {
        const char* what;
        std::string text;
        std::string escaped;
    };
    // The NUL case passes its length, since a string built from the bare literal would end at the
    // zero byte.
    const Case cases[] = {
        {"plain text", "forest/fox.png: HTTP 404", "forest/fox.png: HTTP 404"},
        {"letters of other scripts", "p\xc3\xa9 \xe6\x98\x9f \xf0\x9f\xa6\x8a",
         "p\xc3\xa9 \xe6\x98\x9f \xf0\x9f\xa6\x8a"},
        {"a line break that would forge a line", "a\r\nerror: forged", "a\\x0d\\x0aerror: forged"},
        {"a terminal escape", "\x1b[2Jgone", "\\x1b[2Jgone"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"a C1 control", "a\xc2\x85z", "a\\xc2\\x85z"},
        {"a line separator", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
        {"a right-to-left override", "exe.\xe2\x80\xaegnp", "exe.\\xe2\\x80\\xaegnp"},
        {"a direction isolate", "\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
        {"a byte that is never UTF-8", "a\xff", "a\\xff"},
        {"a stray continuation byte", "\x80z", "\\x80z"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
        {"a backslash", "a\\x41", "a\\\\x41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ServerText::Escape(c.text), c.escaped);
        // A backslash is printable, yet Escape doubles it so that a literal \x41 in the text
        // cannot pass for an escape. It is the one case here where the two functions disagree.
        EXPECT_EQ(ServerText::IsPrintable(c.text), c.text == c.escaped || c.text == "a\\x41");
    }
}

TEST(ServerTextTest, LongTextIsCutBetweenCharactersAndEscapes) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string escaped;
    };
    // The limit counts escaped bytes, without the dots: eight letters and the four bytes of \x1b
    // make 12, over 10, so the cut falls after the eighth letter.
    const Case cases[] = {
        {std::string(100000, 'a'), 10, std::string(10, 'a') + "..."},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefgh\x1b", 10, "abcdefgh..."},            // not half an escape
        {"abcdefgh\xc3\xa9\xc3\xa9", 10, "abcdefgh\xc3\xa9..."},  // not half a letter
        {"abcdefghi\xc3\xa9", 10, "abcdefghi..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(ServerText::Escape(c.text, c.maxBytes), c.escaped);
    }
    // The default limit applies here, and the three extra bytes are the dots.
    EXPECT_EQ(ServerText::Escape(std::string(1000, 'b')).size(), ServerText::kMaxBytes + 3);
}

}  // namespace
}  // namespace quodra
