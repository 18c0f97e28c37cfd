// Checked reads of the fields of a JSON source for the audio baker: each refusal is a
// BakeError naming the file, the element and the reason.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace quodra::bake {

class JsonFields {
public:
    explicit JsonFields(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& File() const { return m_file; }

    [[noreturn]] void Fail(const std::string& element, const std::string& reason) const;

    // The whole text parsed; a malformed text is refused as element.
    nlohmann::json Parse(const std::string& text, const std::string& element) const;
    // Refuses a key of object not in known.
    void OnlyKnown(const nlohmann::json& object, std::initializer_list<const char*> known,
                   const std::string& element) const;

    double Number(const nlohmann::json& value, const std::string& element, double low, double high) const;
    int Whole(const nlohmann::json& value, const std::string& element, int low, int high) const;
    std::string Text(const nlohmann::json& value, const std::string& element) const;
    bool Flag(const nlohmann::json& value, const std::string& element) const;

    // A short rendering of a value for messages.
    static std::string Describe(const nlohmann::json& value);
    static std::string Format(double number);

private:
    std::filesystem::path m_file;
};

}  // namespace quodra::bake
