#include "JsonSource.h"

#include "BakeFiles.h"

namespace quodra::bake {

JsonSource::JsonSource(std::filesystem::path file) : m_file(std::move(file)) {
    try {
        m_root = nlohmann::json::parse(BakeFiles::ReadText(m_file));
    } catch (const nlohmann::json::parse_error& error) {
        throw BakeError(m_file, "JSON", std::string("it is malformed: ") + error.what());
    }
}

std::string JsonSource::Join(const std::string& where, const std::string& field) {
    return where.empty() ? field : where + "." + field;
}

void JsonSource::Fail(const std::string& element, const std::string& reason) const {
    throw BakeError(m_file, element.empty() ? std::string("document") : element, reason);
}

bool JsonSource::Has(const nlohmann::json& value, const std::string& field) const {
    return value.is_object() && value.contains(field) && !value.at(field).is_null();
}

const nlohmann::json& JsonSource::Field(const nlohmann::json& value, const std::string& where,
                                        const std::string& field) const {
    if (!value.is_object()) Fail(where, "it is a " + std::string(value.type_name()) + ", not an object");
    if (!Has(value, field)) Fail(Join(where, field), "the field is missing");
    return value.at(field);
}

std::string JsonSource::String(const nlohmann::json& value, const std::string& where, const std::string& field) const {
    const nlohmann::json& text = Field(value, where, field);
    if (!text.is_string()) Fail(Join(where, field), "it is a " + std::string(text.type_name()) + ", not a string");
    return text.get<std::string>();
}

std::optional<std::string> JsonSource::OptionalString(const nlohmann::json& value, const std::string& where,
                                                      const std::string& field) const {
    if (!Has(value, field)) return std::nullopt;
    return String(value, where, field);
}

std::string JsonSource::Id(const nlohmann::json& value, const std::string& where, const std::string& field) const {
    const std::string id = String(value, where, field);
    bool good = !id.empty() && id.size() <= 40;
    for (const char c : id) good = good && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!good) Fail(Join(where, field), "\"" + id + "\" is not an id (1-40 characters of a-z, 0-9, '_', '-')");
    return id;
}

double JsonSource::Number(const nlohmann::json& value, const std::string& where, const std::string& field, double low,
                          double high) const {
    const nlohmann::json& number = Field(value, where, field);
    if (!number.is_number()) Fail(Join(where, field), "it is a " + std::string(number.type_name()) + ", not a number");
    const double x = number.get<double>();
    if (!(x >= low && x <= high))
        Fail(Join(where, field), number.dump() + " is outside " + nlohmann::json(low).dump() + " to " +
                                     nlohmann::json(high).dump());
    return x;
}

long long JsonSource::Integer(const nlohmann::json& value, const std::string& where, const std::string& field) const {
    const nlohmann::json& number = Field(value, where, field);
    if (!number.is_number_integer()) Fail(Join(where, field), number.dump() + " is not a whole number");
    return number.get<long long>();
}

std::array<double, 4> JsonSource::Color(const nlohmann::json& value, const std::string& where,
                                        const std::string& field) const {
    const nlohmann::json& color = Field(value, where, field);
    std::array<double, 4> rgba{};
    bool good = color.is_array() && color.size() == 4;
    for (std::size_t i = 0; good && i < 4; ++i) {
        good = color[i].is_number();
        if (good) rgba[i] = color[i].get<double>();
        good = good && rgba[i] >= 0.0 && rgba[i] <= 1.0;
    }
    if (!good) Fail(Join(where, field), color.dump() + " is not a colour [r, g, b, a] of numbers 0 to 1");
    return rgba;
}

std::filesystem::path JsonSource::SiblingFile(const nlohmann::json& value, const std::string& where,
                                              const std::string& field) const {
    const std::string name = String(value, where, field);
    const std::filesystem::path relative(name);
    bool inside = !name.empty() && relative.is_relative();
    for (const auto& part : relative) inside = inside && part != "..";
    if (!inside) Fail(Join(where, field), "\"" + name + "\" is not a path inside the source's folder");
    const std::filesystem::path file = m_file.parent_path() / relative;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) Fail(Join(where, field), "the file \"" + name + "\" does not exist");
    return file;
}

}  // namespace quodra::bake
