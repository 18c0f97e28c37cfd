#include "platform/input/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace quodra {
namespace {

using Json = nlohmann::json;
using ActionType = InputScript::ActionType;

// Checks the whole text's syntax without building a document, and keeps where an error
// was found: the DOM parser alone reports a byte only for some errors (not for number
// overflow). The actions are built one at a time afterwards.
class SyntaxCheck {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& error) {
        m_errorByte = byte;
        m_error = error.what();
        return false;
    }

    std::size_t ErrorByte() const { return m_errorByte; }
    const std::string& Error() const { return m_error; }

private:
    std::size_t m_errorByte = 0;  // 1 is the first byte
    std::string m_error;
};

int LineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Bytes of a token the parser quotes in its message that are shown: the end, where it stopped.
constexpr std::size_t kQuotedTokenBytes = 40;

bool IsControl(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 controls are two bytes in UTF-8; terminals may act on them as on C0 ones.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    return byte < 0x20 || byte == 0x7F || c1;
}

// Text from the file as messages show it: control characters written as JSON escapes, so
// that none reaches a terminal or the log file as such.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsControl(text, i)) {
            out += text[i];
            continue;
        }
        unsigned code = static_cast<unsigned char>(text[i]);
        if (code == 0xC2) code = static_cast<unsigned char>(text[++i]);
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", code);
        out += escape;
    }
    return out;
}

bool HasControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsControl(text, i)) return true;
    return false;
}

// "[json.exception.parse_error.101] parse error at line 3, column 1: syntax error ..." ->
// "syntax error ...": the line is given separately, and nlohmann's can be off by one.
std::string JsonReason(const std::string& what) {
    std::string reason = what;
    if (reason.starts_with("[json.exception.")) {
        const auto close = reason.find("] ");
        if (close != std::string::npos) reason = reason.substr(close + 2);
    }
    if (reason.starts_with("parse error")) {
        const auto colon = reason.find(": ");
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
    }
    // The parser quotes the token it stopped in, which may be the rest of a huge file.
    for (const std::string_view before : {"last read: '", "parsing '"}) {
        const auto at = reason.find(before);
        if (at == std::string::npos) continue;
        const std::size_t start = at + before.size();
        std::size_t end = reason.find("'; expected", start);
        if (end == std::string::npos) end = reason.ends_with('\'') ? reason.size() - 1 : start;
        if (end > start + kQuotedTokenBytes) {
            std::size_t keep = end - kQuotedTokenBytes;
            while (keep < end && (static_cast<unsigned char>(reason[keep]) & 0xC0) == 0x80) ++keep;
            reason.replace(start, keep - start, "...");
        }
    }
    return Escaped(reason);
}

// One element of the top-level array: its bytes and the line it starts on.
struct Element {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past its last byte
    int line = 0;
};

// The elements of the array that opens at byte open of text, which is valid JSON, with
// their lines counted on the way: one pass over the text however many elements it has.
// Strings are skipped so that brackets and commas inside them don't count; a valid string
// holds no raw line break.
std::vector<Element> Elements(std::string_view text, std::size_t open) {
    std::vector<Element> elements;
    int line = LineAt(text, open);
    int depth = 0;
    bool expectElement = false;
    std::optional<Element> current;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (depth == 1 && expectElement && c != ']') {
            current = Element{i, i, line};
            expectElement = false;
        }
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            if (++depth == 1) expectElement = true;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            if (current) elements.push_back({current->begin, i, current->line});
            break;
        } else if (c == ',' && depth == 1) {
            elements.push_back({current->begin, i, current->line});
            expectElement = true;
        }
    }
    return elements;
}

std::size_t FirstNonSpace(std::string_view text, std::size_t from) {
    const auto at = text.find_first_not_of(" \t\r\n", from);
    return at == std::string_view::npos ? from : at;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::optional<ActionType> ActionFromName(const std::string& name) {
    if (name == "down") return ActionType::Down;
    if (name == "move") return ActionType::Move;
    if (name == "up") return ActionType::Up;
    if (name == "tap") return ActionType::Tap;
    if (name == "drag") return ActionType::Drag;
    if (name == "key") return ActionType::Key;
    return std::nullopt;
}

const char* const kActionNames = "down, move, up, tap, drag or key";

std::string TooBig(const std::string& size) {
    return "is " + size + " bytes; a script holds at most " + std::to_string(InputScript::kMaxBytes);
}

// A name is not shown when it is too long: the message would carry it whole.
std::string TooLong(const std::string& what, const std::string& name) {
    return what + " too long (" + std::to_string(name.size()) + " bytes; a name has at most " +
           std::to_string(InputScript::kMaxNameBytes) + ")";
}
// Beyond any screen; also keeps the conversion to float in range.
constexpr double kFarthestPixel = 1e6;

// Reads "x" and "y" or "object" from where (the action, or a drag's "from" / "to").
// owner names where in messages. Returns an error, or "".
std::string ReadPosition(const Json& where, const std::string& owner, InputScript::Position& out) {
    const bool hasX = where.contains("x"), hasY = where.contains("y"), hasObject = where.contains("object");
    if (hasObject && (hasX || hasY)) return owner + " takes \"x\" and \"y\" or \"object\", not both";
    if (hasObject) {
        const Json& object = where.at("object");
        if (!object.is_string() || object.get_ref<const std::string&>().empty())
            return "\"object\" must be the name of an object";
        const std::string& name = object.get_ref<const std::string&>();
        if (name.size() > InputScript::kMaxNameBytes) return TooLong("\"object\" is", name);
        if (HasControl(name)) return "\"object\" must be the name of an object, without control characters";
        out.object = name;
        return "";
    }
    if (!hasX && !hasY) return owner + " needs a position: \"x\" and \"y\", or \"object\"";
    if (!hasX) return owner + " needs \"x\"";
    if (!hasY) return owner + " needs \"y\"";
    for (const char* axis : {"x", "y"}) {
        const Json& value = where.at(axis);
        if (!value.is_number()) return Quoted(axis) + " must be a number of pixels";
        if (std::abs(value.get<double>()) > kFarthestPixel)
            return Quoted(axis) + " is too far off the screen (got " + Number(value.get<double>()) + ")";
    }
    out.screen = {where.at("x").get<float>(), where.at("y").get<float>()};
    return "";
}

std::string CheckFields(const Json& object, const std::set<std::string>& allowed, const std::string& owner) {
    for (const auto& [key, value] : object.items()) {
        if (allowed.contains(key)) continue;
        if (key.size() > InputScript::kMaxNameBytes) return TooLong("a field name is", key);
        return "unknown field " + Quoted(Escaped(key)) + " in " + owner;
    }
    return "";
}

// Reads seconds from a field that must be present. Returns an error, or "".
std::string ReadSeconds(const Json& action, const char* field, const std::string& owner, double& out) {
    if (!action.contains(field)) return owner + " needs " + Quoted(field);
    const Json& value = action.at(field);
    if (!value.is_number()) return Quoted(field) + " must be a number of seconds";
    out = value.get<double>();
    return "";
}

// The script's single finger, followed through the actions to refuse impossible orders.
struct Sequence {
    bool down = false;
    int downLine = 0;
    double previousAt = 0.0;
    double dragEnd = -1.0;  // when the drag before this action ends; < 0: none
};

std::string ReadAction(const Json& json, Sequence& sequence, InputScript::Action& out) {
    if (!json.is_object()) return "each action must be a JSON object, like {\"action\": \"tap\", ...}";
    if (!json.contains("action")) return std::string("an action needs \"action\" (") + kActionNames + ")";
    const Json& name = json.at("action");
    if (!name.is_string()) return std::string("\"action\" must be a string (") + kActionNames + ")";
    const std::string& actionName = name.get_ref<const std::string&>();
    if (actionName.size() > InputScript::kMaxNameBytes) return TooLong("\"action\" is", actionName);
    const std::optional<ActionType> type = ActionFromName(actionName);
    if (!type) return "unknown action " + Quoted(Escaped(actionName)) + " (use " + kActionNames + ")";
    out.type = *type;
    const std::string owner = Quoted(name.get<std::string>());

    if (std::string e = ReadSeconds(json, "at", owner, out.at); !e.empty()) return e;
    if (out.at < 0.0) return "\"at\" must not be negative (got " + Number(out.at) + ")";
    if (out.at < sequence.previousAt)
        return owner + " at " + Number(out.at) + " is earlier than the action before it (at " +
               Number(sequence.previousAt) + ")";
    if (out.at < sequence.dragEnd)
        return owner + " at " + Number(out.at) + " starts before the drag before it ends (at " +
               Number(sequence.dragEnd) + ")";

    if (out.type == ActionType::Drag) {
        if (std::string e = CheckFields(json, {"action", "at", "from", "to", "duration", "note"}, owner); !e.empty())
            return e;
        for (const char* end : {"from", "to"}) {
            if (!json.contains(end)) return owner + " needs " + Quoted(end);
            const Json& where = json.at(end);
            if (!where.is_object()) return Quoted(end) + " must be {\"x\": .., \"y\": ..} or {\"object\": ..}";
            if (std::string e = CheckFields(where, {"x", "y", "object"}, Quoted(end)); !e.empty()) return e;
            InputScript::Position& position = std::string_view(end) == "from" ? out.position : out.to;
            if (std::string e = ReadPosition(where, Quoted(end), position); !e.empty()) return e;
        }
        if (std::string e = ReadSeconds(json, "duration", owner, out.duration); !e.empty()) return e;
        if (out.duration <= 0.0) return "\"duration\" must be more than 0 (got " + Number(out.duration) + ")";
    } else if (out.type == ActionType::Key) {
        if (std::string e = CheckFields(json, {"action", "at", "key", "note"}, owner); !e.empty()) return e;
        if (!json.contains("key")) return owner + " needs \"key\" (Escape or F11)";
        const Json& key = json.at("key");
        const std::string keyName = key.is_string() ? key.get<std::string>() : std::string();
        if (keyName == "Escape")
            out.key = InputScript::Key::Back;
        else if (keyName == "F11")
            out.key = InputScript::Key::FullScreen;
        else
            return "\"key\" must be \"Escape\" or \"F11\"";
    } else {
        if (std::string e = CheckFields(json, {"action", "at", "x", "y", "object", "note"}, owner); !e.empty())
            return e;
        if (std::string e = ReadPosition(json, owner, out.position); !e.empty()) return e;
    }
    if (json.contains("note") && !json.at("note").is_string()) return "\"note\" must be a string";

    const bool needsDown = out.type == ActionType::Move || out.type == ActionType::Up;
    if (out.type == ActionType::Key) {
        // A key is no finger's: it neither needs one nor waits for one to lift.
        sequence.previousAt = out.at;
        return "";
    }
    if (needsDown && !sequence.down) return owner + " needs the finger down first (a \"down\" before it)";
    if (!needsDown && sequence.down)
        return owner + " while the finger is still down (since line " + std::to_string(sequence.downLine) + ")";
    if (out.type == ActionType::Down) {
        sequence.down = true;
        sequence.downLine = out.line;
    } else if (out.type == ActionType::Up) {
        sequence.down = false;
    }
    sequence.previousAt = out.at;
    sequence.dragEnd = out.type == ActionType::Drag ? out.at + out.duration : -1.0;
    return "";
}

}  // namespace

InputScript::Result InputScript::Load(const std::filesystem::path& path) {
    Result result;
    const std::string name = path.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.error =
            "input script " + name + ": " + (std::filesystem::exists(path, error) ? "is not a file" : "file not found");
        return result;
    }
    // Refused before reading, and read no further than the limit should the file grow meanwhile.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxBytes) {
        result.error = "input script " + name + ": " + TooBig(std::to_string(size));
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (!error) text.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kMaxBytes) {
            result.error = "input script " + name + ": " + TooBig("more than " + std::to_string(kMaxBytes));
            return result;
        }
    }
    if (!file.is_open() || file.bad()) {
        result.error = "input script " + name + ": cannot be read";
        return result;
    }
    return Parse(text, name);
}

InputScript::Result InputScript::Parse(std::string_view text, std::string name) {
    Result result;
    if (text.size() > kMaxBytes) {
        result.error = "input script " + name + ": " + TooBig(std::to_string(text.size()));
        return result;
    }
    auto fail = [&](int line, const std::string& reason) {
        result.script.m_actions.clear();
        result.error = "input script " + name + ":" + std::to_string(line) + ": " + reason;
        return result;
    };

    SyntaxCheck check;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &check))
            return fail(LineAt(text, check.ErrorByte() == 0 ? 0 : check.ErrorByte() - 1),
                        "bad JSON: " + JsonReason(check.Error()));
    } catch (const Json::exception& e) {
        return fail(1, "bad JSON: " + JsonReason(e.what()));
    }

    // A UTF-8 byte order mark is accepted by the parser and skipped here too.
    const std::size_t open = FirstNonSpace(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    if (text[open] != '[')
        return fail(LineAt(text, open),
                    "the script must be a list of actions: [{\"action\": \"tap\", \"at\": 1, \"x\": 100, \"y\": "
                    "200}, ...]");
    // The parser takes a NUL byte for the end of the text and would ignore what follows.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return fail(LineAt(text, nul), "trailing bytes after the list of actions");

    const std::vector<Element> elements = Elements(text, open);
    result.script.m_actions.reserve(elements.size());
    Sequence sequence;
    for (const Element& element : elements) {
        Action action;
        action.line = element.line;
        const Json json = Json::parse(text.begin() + static_cast<std::ptrdiff_t>(element.begin),
                                      text.begin() + static_cast<std::ptrdiff_t>(element.end), nullptr, false);
        if (std::string e = ReadAction(json, sequence, action); !e.empty()) return fail(action.line, e);
        result.script.m_actions.push_back(std::move(action));
    }
    result.script.m_name = std::move(name);
    return result;
}

std::string_view InputScript::ToString(ActionType type) {
    switch (type) {
        case ActionType::Down: return "down";
        case ActionType::Move: return "move";
        case ActionType::Up: return "up";
        case ActionType::Tap: return "tap";
        case ActionType::Drag: return "drag";
        case ActionType::Key: return "key";
    }
    return "?";
}

}  // namespace quodra
