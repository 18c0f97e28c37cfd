/*
 * Checks JSON values before they reach the audio baker and turns a bad one into a BakeError.
 * Number, Text and Flag test the JSON type first, so the typed get that follows cannot fail on it;
 * Whole builds on Number. All refusals end in Fail, which throws and never returns, so the code
 * after a failed check may rely on the checked condition.
 */
#include "audio/JsonFields.h"

#include "BakeError.h"

#include <cmath>
#include <sstream>

namespace quodra::bake {

using nlohmann::json;

void JsonFields::Fail(const std::string& element, const std::string& reason) const {
    throw BakeError(m_file, element, reason);
}

json JsonFields::Parse(const std::string& text, const std::string& element) const {
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        Fail(element, std::string("malformed JSON (") + error.what() + ")");
    }
}

void JsonFields::OnlyKnown(const json& object, std::initializer_list<const char*> known,
                           const std::string& element) const {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        // An empty element stands for the top level: key "volume" is then reported as "volume",
        // but inside "tracks" as "tracks.volume".
        if (!found) Fail(element.empty() ? key : element + "." + key, "unknown field");
    }
}

double JsonFields::Number(const json& value, const std::string& element, double low, double high) const {
    if (!value.is_number()) Fail(element, Describe(value) + " is not a number");
    const double number = value.get<double>();
    // Both limits are allowed values. NaN compares false with either limit, so it needs the finite
    // test.
    if (!std::isfinite(number) || number < low || number > high)
        Fail(element, Describe(value) + " is out of range (" + Format(low) + " to " + Format(high) + ")");
    return number;
}

int JsonFields::Whole(const json& value, const std::string& element, int low, int high) const {
    // The int limits are checked before the cast, so the cast cannot overflow. 3.0 passes as 3,
    // while 3.5 is refused.
    const double number = Number(value, element, low, high);
    if (number != std::floor(number)) Fail(element, Describe(value) + " is not a whole number");
    return static_cast<int>(number);
}

std::string JsonFields::Text(const json& value, const std::string& element) const {
    if (!value.is_string()) Fail(element, Describe(value) + " is not text");
    return value.get<std::string>();
}

bool JsonFields::Flag(const json& value, const std::string& element) const {
    if (!value.is_boolean()) Fail(element, Describe(value) + " is not true or false");
    return value.get<bool>();
}

std::string JsonFields::Describe(const json& value) {
    std::string text = value.dump();
    // 37 characters and three dots keep a cut text at 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string JsonFields::Format(double number) {
    std::ostringstream out;
    out << number;
    return out.str();
}

}  // namespace quodra::bake
