// A scripted sequence of pointer actions and key presses, loaded from JSON (the --script flag), played by
// the InputSystem through the same path as real touches. For tests and demos.
//
// The file is a JSON array of actions, in time order:
//
//   [
//     {"action": "tap",  "at": 1.0, "object": "PlayButton"},
//     {"action": "drag", "at": 2.5, "from": {"object": "Piece3"}, "to": {"x": 640, "y": 200},
//      "duration": 0.8},
//     {"action": "down", "at": 4.0, "x": 100, "y": 100},
//     {"action": "move", "at": 4.2, "x": 150, "y": 120},
//     {"action": "up",   "at": 4.4, "x": 200, "y": 140, "note": "lifts where it stopped"},
//     {"action": "key",  "at": 5.0, "key": "Escape"}
//   ]
//
// Every action has:
//   "action"  "down", "move", "up", "tap" (down, then up one frame later), "drag" (down
//             at "from", moves every frame for "duration", up at "to") or "key" (one press
//             of "key": "Escape", the back key, or "F11", the full-screen key; whether the
//             finger is down or not).
//   "at"      seconds of real time since the game started (the Runtime's real clock, so
//             --fixed-dt runs repeat exactly); not negative, never earlier than the action
//             before it nor before the end of a drag before it. An action fires in the first
//             frame at or after its time, once the actions before it have finished.
//   "note"    optional free text, ignored.
// Positions: "down", "move", "up" and "tap" take "x" and "y" (screen pixels, origin at the
// bottom-left) or "object" (the name of an object: its screen position when the action
// fires, found through the ObjectLocator). "drag" takes "from" and "to", each written the
// same way as an object: {"x": .., "y": ..} or {"object": ".."}; "duration" is in seconds,
// more than 0.
// The script plays a single finger: "down", "tap" and "drag" need it up; "move" and "up"
// need it down. Anything else (bad JSON, anything but white space after the list, an
// unknown action or field, a missing or wrongly typed field, a negative or out-of-order
// time, a name longer than kMaxNameBytes, an object name with control characters) refuses
// the whole script, with the line. A file of more than kMaxBytes is refused unread.
// Loading takes time in proportion to the file's length; messages quote at most a short
// piece of what the file holds, with its control characters escaped.
#pragma once

#include "platform/core/Vector.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

// The screen position (pixels, bottom-left origin) of the named object, or nothing when
// there is none. Set by the layer that knows where objects are drawn.
using ObjectLocator = std::function<std::optional<Vector2>(const std::string& name)>;

class InputScript {
public:
    enum class ActionType { Down, Move, Up, Tap, Drag, Key };
    enum class Key { Back, FullScreen };

    // Either fixed screen pixels or the name of an object found when the action fires.
    struct Position {
        Vector2 screen;  // pixels, bottom-left origin; used when object is empty
        std::string object;
    };

    struct Action {
        ActionType type = ActionType::Tap;
        double at = 0.0;        // seconds of real time
        Position position;      // where it happens; where a drag starts
        Position to;            // drag only: where it ends
        double duration = 0.0;  // drag only: seconds
        Key key = Key::Back;    // key only
        int line = 0;           // in the file, for messages
    };

    static constexpr std::size_t kMaxBytes = 16u << 20;  // a script file holds at most this many bytes
    static constexpr std::size_t kMaxNameBytes = 128;     // an object's, action's or field's name at most

    struct Result;
    // Reads and checks a script file. On failure the result's error is one line,
    // "input script FILE:LINE: reason", for the caller to report; nothing is logged.
    static Result Load(const std::filesystem::path& path);
    // The same from text; name stands for the file in messages.
    static Result Parse(std::string_view text, std::string name);

    const std::string& Name() const { return m_name; }
    const std::vector<Action>& Actions() const { return m_actions; }
    bool Empty() const { return m_actions.empty(); }

    static std::string_view ToString(ActionType type);

private:
    std::string m_name;
    std::vector<Action> m_actions;
};

struct InputScript::Result {
    InputScript script;
    std::string error;  // empty when the script loaded
};

}  // namespace quodra
