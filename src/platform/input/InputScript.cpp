#include "platform/input/InputScript.h"

#include "platform/core/WholeFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

namespace quodra {
namespace {

using Json = nlohmann::json;
using ActionType = InputScript::ActionType;

// Builds the document with nlohmann's own builder but keeps where an error was found:
// the DOM parser alone reports a byte only for some errors (not for number overflow).
class LocatingBuilder {
public:
    explicit LocatingBuilder(Json& root) : m_dom(root, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool start_object(std::size_t n) { return m_dom.start_object(n); }
    bool key(Json::string_t& v) { return m_dom.key(v); }
    bool end_object() { return m_dom.end_object(); }
    bool start_array(std::size_t n) { return m_dom.start_array(n); }
    bool end_array() { return m_dom.end_array(); }
    bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& error) {
        m_errorByte = byte;
        m_error = error.what();
        return false;
    }

    std::size_t ErrorByte() const { return m_errorByte; }
    const std::string& Error() const { return m_error; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    std::size_t m_errorByte = 0;  // 1 is the first byte
    std::string m_error;
};

int LineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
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
    return reason;
}

// Offsets where each element of the top-level array starts. The text is valid JSON with
// an array at the top; strings are skipped so brackets and commas inside them don't count.
std::vector<std::size_t> ElementOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    int depth = 0;
    bool expectElement = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (depth == 1 && expectElement && c != ']') {
            offsets.push_back(i);
            expectElement = false;
        }
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth == 1) expectElement = true;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return offsets;
}

std::size_t FirstNonSpace(std::string_view text) {
    const auto at = text.find_first_not_of(" \t\r\n");
    return at == std::string_view::npos ? 0 : at;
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
    return std::nullopt;
}

const char* const kActionNames = "down, move, up, tap or drag";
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
        out.object = object.get<std::string>();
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
    for (const auto& [key, value] : object.items())
        if (!allowed.contains(key)) return "unknown field " + Quoted(key) + " in " + owner;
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
    const std::optional<ActionType> type = ActionFromName(name.get<std::string>());
    if (!type) return "unknown action " + Quoted(name.get<std::string>()) + " (use " + kActionNames + ")";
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
    } else {
        if (std::string e = CheckFields(json, {"action", "at", "x", "y", "object", "note"}, owner); !e.empty())
            return e;
        if (std::string e = ReadPosition(json, owner, out.position); !e.empty()) return e;
    }
    if (json.contains("note") && !json.at("note").is_string()) return "\"note\" must be a string";

    const bool needsDown = out.type == ActionType::Move || out.type == ActionType::Up;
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
    const std::optional<std::string> text = WholeFile::ReadText(path);
    if (!text) {
        result.error = "input script " + name + ": cannot be read";
        return result;
    }
    return Parse(*text, name);
}

InputScript::Result InputScript::Parse(std::string_view text, std::string name) {
    Result result;
    auto fail = [&](int line, const std::string& reason) {
        result.script.m_actions.clear();
        result.error = "input script " + name + ":" + std::to_string(line) + ": " + reason;
        return result;
    };

    Json root;
    LocatingBuilder builder(root);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder))
            return fail(LineAt(text, builder.ErrorByte() == 0 ? 0 : builder.ErrorByte() - 1),
                        "bad JSON: " + JsonReason(builder.Error()));
    } catch (const Json::exception& e) {
        return fail(1, "bad JSON: " + JsonReason(e.what()));
    }

    // A UTF-8 byte order mark is accepted by the parser; the offsets below skip it too.
    const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (!root.is_array())
        return fail(LineAt(text, bom + FirstNonSpace(text.substr(bom))),
                    "the script must be a list of actions: [{\"action\": \"tap\", \"at\": 1, \"x\": 100, \"y\": "
                    "200}, ...]");
    const std::vector<std::size_t> offsets = ElementOffsets(text.substr(bom));

    Sequence sequence;
    for (std::size_t i = 0; i < root.size(); ++i) {
        Action action;
        action.line = i < offsets.size() ? LineAt(text, bom + offsets[i]) : 1;
        if (std::string e = ReadAction(root[i], sequence, action); !e.empty()) return fail(action.line, e);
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
    }
    return "?";
}

}  // namespace quodra
