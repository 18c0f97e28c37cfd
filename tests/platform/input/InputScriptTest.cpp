#include "platform/input/InputScript.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

using Type = InputScript::ActionType;

TEST(InputScriptTest, ReadsEveryKindOfAction) {
    const InputScript::Result r = InputScript::Parse(R"([
  {"action": "tap",  "at": 1.0, "object": "PlayButton"},
  {"action": "drag", "at": 2.5, "from": {"object": "Piece3"}, "to": {"x": 640, "y": 200},
   "duration": 0.8},
  {"action": "down", "at": 4, "x": 100, "y": 100},
  {"action": "move", "at": 4.2, "x": 150.5, "y": 120},
  {"action": "up",   "at": 4.4, "x": 200, "y": 140, "note": "lifts where it stopped"}
])",
                                                     "demo.json");
    ASSERT_EQ(r.error, "");
    const auto& actions = r.script.Actions();
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(r.script.Name(), "demo.json");

    EXPECT_EQ(actions[0].type, Type::Tap);
    EXPECT_EQ(actions[0].at, 1.0);
    EXPECT_EQ(actions[0].position.object, "PlayButton");
    EXPECT_EQ(actions[0].line, 2);

    EXPECT_EQ(actions[1].type, Type::Drag);
    EXPECT_EQ(actions[1].position.object, "Piece3");
    EXPECT_EQ(actions[1].to.object, "");
    EXPECT_EQ(actions[1].to.screen, (Vector2{640, 200}));
    EXPECT_DOUBLE_EQ(actions[1].duration, 0.8);
    EXPECT_EQ(actions[1].line, 3);

    EXPECT_EQ(actions[2].type, Type::Down);
    EXPECT_EQ(actions[2].at, 4.0);
    EXPECT_EQ(actions[2].line, 5);
    EXPECT_EQ(actions[3].type, Type::Move);
    EXPECT_EQ(actions[3].position.screen, (Vector2{150.5f, 120}));
    EXPECT_EQ(actions[4].type, Type::Up);
    EXPECT_EQ(actions[4].line, 7);
}

TEST(InputScriptTest, MalformedScriptsAreRefusedWithTheLineAndTheReason) {
    struct Case {
        const char* text;
        const char* error;  // after "input script s.json:"
    };
    const Case cases[] = {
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
        {"[{\"at\": 1, \"x\": 1, \"y\": 1}]", "1: an action needs \"action\" (down, move, up, tap or drag)"},
        {"[{\"action\": 3, \"at\": 1}]", "1: \"action\" must be a string (down, move, up, tap or drag)"},
        {"[\n{\"action\": \"tap\", \"at\": 0, \"x\": 1, \"y\": 1},\n{\"action\": \"jump\", \"at\": 1}]",
         "3: unknown action \"jump\" (use down, move, up, tap or drag)"},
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
         "2: unknown action \"hop\" (use down, move, up, tap or drag)"},
        {"\xEF\xBB\xBF\n[\n {\"action\": \"hop\"}]", "3: unknown action \"hop\" (use down, move, up, tap or drag)"},
    };
    for (const Case& c : cases) {
        const InputScript::Result r = InputScript::Parse(c.text, "s.json");
        EXPECT_EQ(r.error, std::string("input script s.json:") + c.error) << "script: " << c.text;
        EXPECT_TRUE(r.script.Empty()) << "script: " << c.text;
    }
}

TEST(InputScriptTest, LoadsAFileAndNamesTheOneItCannotRead) {
    testing::TempDir dir;
    const auto good = dir.Write("good.json", "[{\"action\": \"tap\", \"at\": 0.5, \"x\": 10, \"y\": 20}]");
    const InputScript::Result loaded = InputScript::Load(good);
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.script.Actions().size(), 1u);
    EXPECT_EQ(loaded.script.Name(), good.string());
    EXPECT_EQ(loaded.script.Actions()[0].position.screen, (Vector2{10, 20}));

    const auto bad = dir.Write("bad.json", "[\n{\"action\": \"tap\", \"at\": 1}\n]");
    EXPECT_EQ(InputScript::Load(bad).error,
              "input script " + bad.string() + ":2: \"tap\" needs a position: \"x\" and \"y\", or \"object\"");
    EXPECT_EQ(InputScript::Load(dir.Path() / "missing.json").error,
              "input script " + (dir.Path() / "missing.json").string() + ": file not found");
    EXPECT_EQ(InputScript::Load(dir.Path()).error, "input script " + dir.Path().string() + ": is not a file");

    const InputScript::Result empty = InputScript::Parse("[ ]", "empty.json");
    EXPECT_EQ(empty.error, "");
    EXPECT_TRUE(empty.script.Empty());
}

}  // namespace
}  // namespace quodra
