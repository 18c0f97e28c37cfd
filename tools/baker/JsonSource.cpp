/*
 * Reads values out of a parsed JSON document and turns a mismatch into a BakeError with the file,
 * the element's path and a reason. The constructors parse the document once, and the other methods
 * leave it unchanged. The field forms of Number, Whole and Text find the member through Field,
 * build its path with Join and pass both to the value forms, so type and range are tested in one
 * place. A failed check leaves through Fail, which throws, so the code after a check can rely on
 * it.
 */
#include "JsonSource.h"

#include "BakeFiles.h"

#include <cmath>
#include <sstream>

namespace quodra::bake {

// file is copied, not moved, into the other constructor, because ReadText uses it in the same
// argument list and the order in which arguments are evaluated is not fixed.
JsonSource::JsonSource(std::filesystem::path file, const std::string& element)
    : JsonSource(file, BakeFiles::ReadText(file), element) {}

JsonSource::JsonSource(std::filesystem::path file, const std::string& text, const std::string& element)
    : m_file(std::move(file)) {
    // m_file is set before the parse, so Fail can already name the file here.
    try {
        m_root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        Fail(element, std::string("malformed JSON (") + error.what() + ")");
    }
}

// Join("", "levels") gives "levels", with no leading dot for the root; Join("levels[2]",
// "cutting") gives "levels[2].cutting".
std::string JsonSource::Join(const std::string& where, const std::string& field) {
    return where.empty() ? field : where + "." + field;
}

void JsonSource::Fail(const std::string& element, const std::string& reason) const {
    throw BakeError(m_file, element.empty() ? std::string("document") : element, reason);
}

// ---------------------------------------------------------------- values

double JsonSource::Number(const Json& value, const std::string& element, double low, double high) const {
    if (!value.is_number()) Fail(element, Describe(value) + " is not a number");
    const double number = value.get<double>();
    // Both bounds are allowed values. The finite test is needed because a NaN compares false with
    // either bound and would pass.
    if (!std::isfinite(number) || number < low || number > high)
        Fail(element, Describe(value) + " is out of range (" + Format(low) + " to " + Format(high) + ")");
    return number;
}

int JsonSource::Whole(const Json& value, const std::string& element, int low, int high) const {
    const double number = Number(value, element, low, high);
    // 2.5 differs from its floor 2 and is refused. The cast below cannot overflow, since Number
    // has held the value between two ints.
    if (number != std::floor(number)) Fail(element, Describe(value) + " is not a whole number");
    return static_cast<int>(number);
}

std::string JsonSource::Text(const Json& value, const std::string& element) const {
    if (!value.is_string()) Fail(element, Describe(value) + " is not text");
    return value.get<std::string>();
}

bool JsonSource::Flag(const Json& value, const std::string& element) const {
    if (!value.is_boolean()) Fail(element, Describe(value) + " is not true or false");
    return value.get<bool>();
}

void JsonSource::OnlyKnown(const Json& object, std::initializer_list<const char*> known,
                           const std::string& element) const {
    // Keys come in the document's order, so the first unknown one in the file is reported.
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) Fail(Join(element, key), "unknown field");
    }
}

// ---------------------------------------------------------------- fields

bool JsonSource::Has(const Json& object, const std::string& field) const {
    // The order matters: at() throws for a missing key, so contains has to be asked first.
    return object.is_object() && object.contains(field) && !object.at(field).is_null();
}

const JsonSource::Json& JsonSource::Field(const Json& object, const std::string& where,
                                          const std::string& field) const {
    // Has is false for a non-object too; testing the type first gives that case its own message.
    // The reference returned below points into object and must not outlive it.
    if (!object.is_object()) Fail(where, "it is a " + std::string(object.type_name()) + ", not an object");
    if (!Has(object, field)) Fail(Join(where, field), "the field is missing");
    return object.at(field);
}

double JsonSource::Number(const Json& object, const std::string& where, const std::string& field, double low,
                          double high) const {
    return Number(Field(object, where, field), Join(where, field), low, high);
}

int JsonSource::Whole(const Json& object, const std::string& where, const std::string& field, int low,
                      int high) const {
    return Whole(Field(object, where, field), Join(where, field), low, high);
}

std::string JsonSource::Text(const Json& object, const std::string& where, const std::string& field) const {
    return Text(Field(object, where, field), Join(where, field));
}

std::optional<std::string> JsonSource::OptionalText(const Json& object, const std::string& where,
                                                    const std::string& field) const {
    // A missing or null field gives nullopt, but a field of another type still throws in Text.
    if (!Has(object, field)) return std::nullopt;
    return Text(object, where, field);
}

std::string JsonSource::Id(const Json& object, const std::string& where, const std::string& field) const {
    const std::string id = Text(object, where, field);
    bool good = !id.empty() && id.size() <= 40;
    for (const char c : id) good = good && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!good) Fail(Join(where, field), "\"" + id + "\" is not an id (1-40 characters of a-z, 0-9, '_', '-')");
    return id;
}

std::array<double, 4> JsonSource::Color(const Json& object, const std::string& where, const std::string& field) const {
    const Json& color = Field(object, where, field);
    std::array<double, 4> rgba{};
    bool good = color.is_array() && color.size() == 4;
    // good starts false for an array of the wrong length, so no entry beyond its end is read. [1,
    // 0.5, 0, 1.2] fails at the last entry.
    for (std::size_t i = 0; good && i < 4; ++i) {
        good = color[i].is_number();
        if (good) rgba[i] = color[i].get<double>();
        good = good && rgba[i] >= 0.0 && rgba[i] <= 1.0;
    }
    if (!good) Fail(Join(where, field), color.dump() + " is not a colour [r, g, b, a] of numbers 0 to 1");
    return rgba;
}

std::filesystem::path JsonSource::SiblingFile(const Json& object, const std::string& where,
                                              const std::string& field) const {
    const std::string name = Text(object, where, field);
    const std::filesystem::path relative(name);
    bool inside = !name.empty() && relative.is_relative();
    // The test is made per path component: "a/../b.png" is refused even though it stays inside,
    // while "a..b.png" passes.
    for (const auto& part : relative) inside = inside && part != "..";
    if (!inside) Fail(Join(where, field), "\"" + name + "\" is not a path inside the source's folder");
    const std::filesystem::path file = m_file.parent_path() / relative;
    std::error_code ec;
    // With the error code, a file system error also ends as a BakeError here instead of a
    // filesystem exception.
    if (!std::filesystem::is_regular_file(file, ec)) Fail(Join(where, field), "the file \"" + name + "\" does not exist");
    return file;
}

// ---------------------------------------------------------------- messages

std::string JsonSource::Describe(const Json& value) {
    std::string text = value.dump();
    // 37 characters and three dots make 40, the longest text returned.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string JsonSource::Format(double number) {
    std::ostringstream out;
    // The stream's default of six significant digits applies: 2.0 prints as 2 and 1000000 as
    // 1e+06.
    out << number;
    return out.str();
}

}  // namespace quodra::bake
