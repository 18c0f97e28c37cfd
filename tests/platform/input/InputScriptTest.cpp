/*
 * Checks how the JSON text of an input script becomes a list of timed actions, or a single error
 * message. Text goes through InputScript::Parse, or from disk through InputScript::Load, and comes
 * back as a Result whose error is empty on success. Accepted scripts are compared by the fields
 * and source line of their actions. Refused ones come from two tables of RefusedScript rows that
 * feed the same parameterized test, which compares the whole message. The wording, the 1-based
 * line number and the size limits are therefore all pinned here, and changing a message means
 * changing its row.
 */
#include "platform/input/InputScript.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using Type = InputScript::ActionType;
using namespace std::string_literals;

TEST(InputScriptTest, ReadsEveryKindOfAction) {
    const InputScript::Result r = InputScript::Parse(R"([
  {"action": "tap",  "at": 1.0, "object": "PlayButton"},
  {"action": "drag", "at": 2.5, "from": {"object": "Piece3"}, "to": {"x": 640, "y": 200},
   "duration": 0.8},
  {"action": "down", "at": 4, "x": 100, "y": 100},
  {"action": "move", "at": 4.2, "x": 150.5, "y": 120},
  {"action": "up",   "at": 4.4, "x": 200, "y": 140, "note": "lifts where it stopped"},
  {"action": "key",  "at": 5, "key": "F11"},
  {"action": "down", "at": 6, "x": 1, "y": 1},
  {"action": "key",  "at": 6, "key": "Escape", "note": "with the finger down"}
])",
                                                     "demo.json");
    // Both ASSERTs stop the test early, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(r.error, "");
    const auto& actions = r.script.Actions();
    ASSERT_EQ(actions.size(), 8u);
    EXPECT_EQ(r.script.Name(), "demo.json");

    EXPECT_EQ(actions[0].type, Type::Tap);
    EXPECT_EQ(actions[0].at, 1.0);
    EXPECT_EQ(actions[0].position.object, "PlayButton");
    EXPECT_EQ(actions[0].line, 2);

    EXPECT_EQ(actions[1].type, Type::Drag);
    EXPECT_EQ(actions[1].position.object, "Piece3");
    // An end given by x and y leaves the object name empty, which is how the two forms of a
    // position are told apart here.
    EXPECT_EQ(actions[1].to.object, "");
    EXPECT_EQ(actions[1].to.screen, (Vector2{640, 200}));
    // 0.8 has no exact binary form, so it is compared within a few units in the last place. The
    // times and positions around it are exact in binary and can be compared with ==.
    EXPECT_DOUBLE_EQ(actions[1].duration, 0.8);
    EXPECT_EQ(actions[1].line, 3);

    EXPECT_EQ(actions[2].type, Type::Down);
    EXPECT_EQ(actions[2].at, 4.0);
    EXPECT_EQ(actions[2].line, 5);
    EXPECT_EQ(actions[3].type, Type::Move);
    EXPECT_EQ(actions[3].position.screen, (Vector2{150.5f, 120}));
    EXPECT_EQ(actions[4].type, Type::Up);
    EXPECT_EQ(actions[4].line, 7);
    EXPECT_EQ(actions[5].type, Type::Key);
    EXPECT_EQ(actions[5].key, InputScript::Key::FullScreen);
    // Keys are stored by what they do: F11 is read as FullScreen and Escape as Back.
    EXPECT_EQ(actions[7].key, InputScript::Key::Back);
}

// One row of the tables below. Both members are std::string, so that a text can hold NUL bytes and
// keep its full length.
struct RefusedScript {
    std::string text;
    std::string error;  // after "input script s.json:"
};

// Shows a case by its text, control characters escaped and long texts cut.
void PrintTo(const RefusedScript& c, std::ostream* out) {
    // GoogleTest finds this function by the type of its argument, so it must stay in the namespace
    // of RefusedScript. Only the first 120 bytes are shown, since some rows hold 200,000 brackets,
    // while the size printed at the end is that of the whole text.
    std::string shown;
    for (const char ch : c.text.substr(0, 120)) {
        // Without the cast, a platform with signed char would see bytes above 0x7F as negative,
        // and so as less than 0x20. The byte 0xEF of one row would then print as \-17.
        const bool control = static_cast<unsigned char>(ch) < 0x20;
        // The escape is the decimal code, so a line feed shows as \10.
        shown += control ? "\\" + std::to_string(static_cast<int>(ch)) : std::string(1, ch);
    }
    *out << "script (" << c.text.size() << " bytes): " << shown;
}

// Carries no state of its own; it exists so that both tables can run through one test body.
class RefusedScriptTest : public ::testing::TestWithParam<RefusedScript> {};

TEST_P(RefusedScriptTest, IsRefusedWhollyWithTheLineAndTheReason) {
    const InputScript::Result r = InputScript::Parse(GetParam().text, "s.json");
    EXPECT_EQ(r.error, "input script s.json:" + GetParam().error);
    EXPECT_TRUE(r.script.Empty());
}

const RefusedScript kMalformed[] = {
    // Not JSON, or not a list.
    {"",
     "1: bad JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"[\n {\"action\": \"tap\", \"at\": 1, \"x\": 1, \"y\": 2},\n {\"action\": \"tap\" \"at\": 2}\n]",
     "3: bad JSON: syntax error while parsing object - unexpected string literal; expected '}'"},
    {"[\n {\"action\": \"tap\",\n  \"at\": 1e999}]", "3: bad JSON: number overflow parsing '1e999'"},
    {"[\n {\"action\": \"ta\np\"}]",
     "2: bad JSON: syntax error while parsing value - invalid string: control character "
     "U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"ta<U+000A>'"},
    {"\n\n  {\"action\": \"tap\"}",
     "3: the script must be a list of actions: [{\"action\": \"tap\", \"at\": 1, \"x\": 100, \"y\": 200}, ...]"},
    // Actions.
    {"[\n\n  42\n]", "3: each action must be a JSON object, like {\"action\": \"tap\", ...}"},
    {"[{\"at\": 1, \"x\": 1, \"y\": 1}]", "1: an action needs \"action\" (down, move, up, tap, drag or key)"},
    {"[{\"action\": 3, \"at\": 1}]", "1: \"action\" must be a string (down, move, up, tap, drag or key)"},
    {"[\n{\"action\": \"tap\", \"at\": 0, \"x\": 1, \"y\": 1},\n{\"action\": \"jump\", \"at\": 1}]",
     "3: unknown action \"jump\" (use down, move, up, tap, drag or key)"},
    {"[{\"action\": \"tap\", \"x\": 1, \"y\": 1}]", "1: \"tap\" needs \"at\""},
    {"[{\"action\": \"tap\", \"at\": \"1s\", \"x\": 1, \"y\": 1}]", "1: \"at\" must be a number of seconds"},
    {"[{\"action\": \"tap\", \"at\": -0.5, \"x\": 1, \"y\": 1}]", "1: \"at\" must not be negative (got -0.5)"},
    {"[\n{\"action\": \"tap\", \"at\": 2, \"x\": 1, \"y\": 1},\n\n{\"action\": \"tap\", \"at\": 1.5, \"x\": 1, "
     "\"y\": "
     "1}]",
     "4: \"tap\" at 1.5 is earlier than the action before it (at 2)"},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0}, \"to\": {\"x\": 9, \"y\": 9}, "
     "\"duration\": "
     "1},\n {\"action\": \"tap\", \"at\": 1.5, \"x\": 1, \"y\": 1}]",
     "2: \"tap\" at 1.5 starts before the drag before it ends (at 2)"},
    {"[{\"action\": \"tap\", \"at\": 1, \"x\": 1, \"y\": 1, \"colour\": \"red\"}]",
     "1: unknown field \"colour\" in \"tap\""},
    {"[{\"action\": \"tap\", \"at\": 1, \"x\": 1, \"y\": 1, \"note\": 5}]", "1: \"note\" must be a string"},
    // Keys.
    {"[{\"action\": \"key\", \"at\": 1}]", "1: \"key\" needs \"key\" (Escape or F11)"},
    {"[{\"action\": \"key\", \"at\": 1, \"key\": \"F12\"}]", "1: \"key\" must be \"Escape\" or \"F11\""},
    {"[{\"action\": \"key\", \"at\": 1, \"key\": 27}]", "1: \"key\" must be \"Escape\" or \"F11\""},
    {"[{\"action\": \"key\", \"at\": 1, \"key\": \"F11\", \"x\": 1}]", "1: unknown field \"x\" in \"key\""},
    {"[{\"action\": \"tap\", \"at\": 2, \"x\": 1, \"y\": 1},\n {\"action\": \"key\", \"at\": 1, \"key\": \"F11\"}]",
     "2: \"key\" at 1 is earlier than the action before it (at 2)"},
    // Positions.
    {"[{\"action\": \"down\", \"at\": 1}]", "1: \"down\" needs a position: \"x\" and \"y\", or \"object\""},
    {"[{\"action\": \"down\", \"at\": 1, \"x\": 5}]", "1: \"down\" needs \"y\""},
    {"[{\"action\": \"down\", \"at\": 1, \"y\": 5}]", "1: \"down\" needs \"x\""},
    {"[{\"action\": \"down\", \"at\": 1, \"x\": \"5\", \"y\": 5}]", "1: \"x\" must be a number of pixels"},
    {"[{\"action\": \"down\", \"at\": 1, \"x\": 5, \"y\": true}]", "1: \"y\" must be a number of pixels"},
    {"[{\"action\": \"down\", \"at\": 1, \"x\": 5, \"y\": 1e300}]",
     "1: \"y\" is too far off the screen (got 1e+300)"},
    {"[{\"action\": \"tap\", \"at\": 1, \"object\": \"\"}]", "1: \"object\" must be the name of an object"},
    {"[{\"action\": \"tap\", \"at\": 1, \"object\": 4}]", "1: \"object\" must be the name of an object"},
    {"[{\"action\": \"tap\", \"at\": 1, \"object\": \"Star\", \"x\": 3}]",
     "1: \"tap\" takes \"x\" and \"y\" or \"object\", not both"},
    // Drags.
    {"[\n\n\n\n\n\n  {\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0}, \"to\": {\"object\": "
     "\"Box\"}}]",
     "7: \"drag\" needs \"duration\""},
    {"[{\"action\": \"drag\", \"at\": 1, \"to\": {\"x\": 0, \"y\": 0}, \"duration\": 1}]",
     "1: \"drag\" needs \"from\""},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": [0, 0], \"to\": {\"x\": 0, \"y\": 0}, \"duration\": 1}]",
     "1: \"from\" must be {\"x\": .., \"y\": ..} or {\"object\": ..}"},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0}, \"to\": {\"x\": 0}, \"duration\": 1}]",
     "1: \"to\" needs \"y\""},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0, \"z\": 0}, \"to\": {\"x\": 0, \"y\": 0}, "
     "\"duration\": 1}]",
     "1: unknown field \"z\" in \"from\""},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0}, \"to\": {\"x\": 0, \"y\": 0}, "
     "\"duration\": "
     "0}]",
     "1: \"duration\" must be more than 0 (got 0)"},
    {"[{\"action\": \"drag\", \"at\": 1, \"from\": {\"x\": 0, \"y\": 0}, \"to\": {\"x\": 0, \"y\": 0}, "
     "\"duration\": "
     "null}]",
     "1: \"duration\" must be a number of seconds"},
    {"[{\"action\": \"drag\", \"at\": 1, \"x\": 0, \"y\": 0, \"duration\": 1}]",
     "1: unknown field \"x\" in \"drag\""},
    // The single finger's order.
    {"[{\"action\": \"move\", \"at\": 1, \"x\": 0, \"y\": 0}]",
     "1: \"move\" needs the finger down first (a \"down\" before it)"},
    {"[{\"action\": \"down\", \"at\": 1, \"x\": 0, \"y\": 0},\n {\"action\": \"up\", \"at\": 2, \"x\": 0, \"y\": "
     "0},\n "
     "{\"action\": \"up\", \"at\": 3, \"x\": 0, \"y\": 0}]",
     "3: \"up\" needs the finger down first (a \"down\" before it)"},
    {"[\n{\"action\": \"down\", \"at\": 1, \"x\": 0, \"y\": 0},\n {\"action\": \"tap\", \"at\": 2, \"x\": 0, "
     "\"y\": 0}]",
     "3: \"tap\" while the finger is still down (since line 2)"},
    // Strings holding brackets and commas don't move the lines.
    {"[{\"action\": \"tap\", \"at\": 1, \"x\": 0, \"y\": 0, \"note\": \"[,{\\\"\\n\"},\n"
     " {\"action\": \"tap\", \"at\": 2, \"x\": 0, \"y\": 0, \"note\": \"],}\"}, {\"action\": \"hop\"}]",
     "2: unknown action \"hop\" (use down, move, up, tap, drag or key)"},
    {"\xEF\xBB\xBF\n[\n {\"action\": \"hop\"}]", "3: unknown action \"hop\" (use down, move, up, tap, drag or key)"},
};
// The prefix tells this table from the next one in test names, since both number their rows from 0
// in the same suite.
INSTANTIATE_TEST_SUITE_P(Malformed, RefusedScriptTest, ::testing::ValuesIn(kMalformed));

// What a broken or hostile file may hold: bytes after the list, names too long to echo,
// tokens too long to quote, control characters that would reach a terminal, deep nesting.
std::vector<RefusedScript> HostileScripts() {
    // A valid action by itself, so in the rows that start with it the error can come only from
    // what follows.
    const std::string tap = R"({"action": "tap", "at": 1, "x": 1, "y": 1})";
    // One byte over the limit, the smallest name that must be refused; NamesUpToTheLimitAreKept
    // tests the other side of the boundary.
    const std::string tooLong(InputScript::kMaxNameBytes + 1, 'n');
    const std::string limit = std::to_string(InputScript::kMaxNameBytes);
    const std::string actions = " (use down, move, up, tap, drag or key)";
    // The s suffix on the first two rows matters: a plain literal would end at its NUL byte, and
    // the bytes after it would never reach the parser. The quoted tokens add up to 40 bytes after
    // the dots: 32 letters plus the 8 of <U+000A> in one row, 36 zeros plus the 4 of e999 in the
    // other.
    return {
        // Only white space may follow the list (the JSON parser alone stops at a NUL byte).
        {"[" + tap + "]\n\0{\"action\": \"jump\"}"s, "2: trailing bytes after the list of actions"},
        {"[" + tap + "]\0"s, "1: trailing bytes after the list of actions"},
        {"[" + tap + "]\n[]", "2: bad JSON: syntax error while parsing value - unexpected '['; expected end of input"},
        {"[" + tap + "] x",
         "1: bad JSON: syntax error while parsing value - invalid literal; last read: '1}] x'; expected end of input"},
        // Names are refused beyond the limit, and their control characters are escaped.
        {R"([{"action": "tap", "at": 1, "object": ")" + tooLong + "\"}]",
         "1: \"object\" is too long (" + std::to_string(tooLong.size()) + " bytes; a name has at most " + limit + ")"},
        {R"([{"action": ")" + tooLong + "\", \"at\": 1}]",
         "1: \"action\" is too long (" + std::to_string(tooLong.size()) + " bytes; a name has at most " + limit + ")"},
        {R"([{"action": "tap", "at": 1, "x": 1, "y": 1, ")" + std::string(100000, 'k') + "\": 1}]",
         "1: a field name is too long (100000 bytes; a name has at most " + limit + ")"},
        {R"([{"action": "tap", "at": 1, "object": "Play\u001b[2JButton"}])",
         "1: \"object\" must be the name of an object, without control characters"},
        {R"([{"action": "\u001b]0;owned\u0007", "at": 1}])", "1: unknown action \"\\u001b]0;owned\\u0007\"" + actions},
        {R"([{"action": "tap", "at": 1, "x": 1, "y": 1, "\u009b31m": 1}])",
         "1: unknown field \"\\u009b31m\" in \"tap\""},
        // The parser's quotes of a token keep its last 40 bytes.
        {"[\n\"" + std::string(50000, 's') + "\n\"]",
         "2: bad JSON: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
         "escaped to \\u000A or \\n; last read: '..." +
             std::string(32, 's') + "<U+000A>'"},
        {"[1" + std::string(50000, '0') + "e999]",
         "1: bad JSON: number overflow parsing '..." + std::string(36, '0') + "e999'"},
        // Deep nesting is refused as any wrong value is.
        {R"([{"action": "tap", "at": 1, "x": 1, "y": 1, "note": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}]",
         "1: \"note\" must be a string"},
    };
}
INSTANTIATE_TEST_SUITE_P(Hostile, RefusedScriptTest, ::testing::ValuesIn(HostileScripts()));

TEST(InputScriptTest, NamesUpToTheLimitAreKept) {
    // Exactly kMaxNameBytes long, so the limit itself is still allowed.
    const std::string name(InputScript::kMaxNameBytes, 'n');
    const InputScript::Result r =
        InputScript::Parse(R"([{"action": "tap", "at": 1, "object": ")" + name + "\"}]", "s.json");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.script.Actions().at(0).position.object, name);
}

// A file that may be far too big is refused before any of it is read.
TEST(InputScriptTest, AScriptLargerThanTheLimitIsRefusedUpFront) {
    testing::TempDir dir;
    const std::filesystem::path big = dir.Path() / "big.json";
    // The temporary stream closes at the end of this statement, so the file exists with its one
    // byte before it is resized.
    std::ofstream(big) << "[";
    std::filesystem::resize_file(big, InputScript::kMaxBytes + 1);  // a sparse file: nothing is written
    const std::string tooBig = std::to_string(InputScript::kMaxBytes + 1) + " bytes; a script holds at most " +
                               std::to_string(InputScript::kMaxBytes);
    // The content is broken JSON, so a loader that parsed first would report bad JSON with a line.
    // The size message has no line number, which shows that the size is checked before the
    // content.
    EXPECT_EQ(InputScript::Load(big).error, "input script " + big.string() + ": is " + tooBig);
    // Parse keeps the same limit for text already in memory, and words the error the same way.
    EXPECT_EQ(InputScript::Parse(std::string(InputScript::kMaxBytes + 1, ' '), "s.json").error,
              "input script s.json: is " + tooBig);
}

// Every action keeps its own line through a long script, and so does an error at its end.
TEST(InputScriptTest, LinesStayRightThroughALongScript) {
    std::string text = "[\n";
    std::vector<int> lines;
    // Line of the next action to be added; it starts at 2 because the bracket takes the first
    // line.
    int line = 2;
    for (int i = 0; i < 20000; ++i) {
        lines.push_back(line);
        const std::string at = std::to_string(i);
        // Even actions take one line and odd ones three, so a count of actions can't pass for a
        // count of lines. The \n inside the raw string stays two characters, a JSON escape; only
        // the ordinary literal after it breaks the line. Each drag lasts 0.5 and so ends before
        // the next action, one second later.
        if (i % 2 == 0) {
            text += R"({"action": "tap", "at": )" + at + R"(, "x": 1, "y": 1, "note": "[{,\"\n"},)" "\n";
            line += 1;
        } else {
            text += "{\"action\": \"drag\", \"at\": " + at +
                    ",\n \"from\": {\"x\": 0, \"y\": 0},\n \"to\": {\"x\": 1, \"y\": 1}, \"duration\": 0.5},\n";
            line += 3;
        }
    }
    const InputScript::Result good = InputScript::Parse(text + R"({"action": "tap", "at": 1e6, "x": 1, "y": 1}])", "s");
    ASSERT_EQ(good.error, "");
    ASSERT_EQ(good.script.Actions().size(), lines.size() + 1);
    // A sample is enough and keeps the test quick. The step is odd, so the checks alternate
    // between taps and drags.
    for (std::size_t i = 0; i < lines.size(); i += 997) EXPECT_EQ(good.script.Actions()[i].line, lines[i]) << i;
    EXPECT_EQ(good.script.Actions().back().line, line);

    // The two extra line breaks put the faulty action on line + 2, which is 40004.
    const InputScript::Result bad = InputScript::Parse(text + "\n\n{\"action\": \"hop\"}]", "s");
    EXPECT_EQ(bad.error, "input script s:" + std::to_string(line + 2) +
                             ": unknown action \"hop\" (use down, move, up, tap, drag or key)");
}

TEST(InputScriptTest, LoadsAFileAndNamesTheOneItCannotRead) {
    testing::TempDir dir;
    const auto good = dir.Write("good.json", "[{\"action\": \"tap\", \"at\": 0.5, \"x\": 10, \"y\": 20}]");
    const InputScript::Result loaded = InputScript::Load(good);
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.script.Actions().size(), 1u);
    // A loaded script is named by its path as given, which is also the name its errors start with.
    EXPECT_EQ(loaded.script.Name(), good.string());
    EXPECT_EQ(loaded.script.Actions()[0].position.screen, (Vector2{10, 20}));

    const auto bad = dir.Write("bad.json", "[\n{\"action\": \"tap\", \"at\": 1}\n]");
    EXPECT_EQ(InputScript::Load(bad).error,
              "input script " + bad.string() + ":2: \"tap\" needs a position: \"x\" and \"y\", or \"object\"");
    // Errors about the file itself have no line number, unlike the one above about its content.
    EXPECT_EQ(InputScript::Load(dir.Path() / "missing.json").error,
              "input script " + (dir.Path() / "missing.json").string() + ": file not found");
    EXPECT_EQ(InputScript::Load(dir.Path()).error, "input script " + dir.Path().string() + ": is not a file");

    // An empty list is a valid script with no actions. Empty() is true for a refused script as
    // well, so only the error tells the two apart.
    const InputScript::Result empty = InputScript::Parse("[ ]", "empty.json");
    EXPECT_EQ(empty.error, "");
    EXPECT_TRUE(empty.script.Empty());
}

}  // namespace
}  // namespace quodra
