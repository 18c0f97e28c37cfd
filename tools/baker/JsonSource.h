// Reads the fields of one authored JSON source, each problem a BakeError naming the
// file, the field's path in the document (e.g. "levels[2].cutting") and the reason.
#pragma once

#include "BakeError.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace quodra::bake {

class JsonSource {
public:
    // Throws BakeError when the file cannot be read or is no JSON.
    explicit JsonSource(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_file; }
    const nlohmann::json& Root() const { return m_root; }

    // where names the value in messages ("levels[2]"); field is read from object value.
    const nlohmann::json& Field(const nlohmann::json& value, const std::string& where, const std::string& field) const;
    bool Has(const nlohmann::json& value, const std::string& field) const;  // present and not null
    std::string String(const nlohmann::json& value, const std::string& where, const std::string& field) const;
    std::optional<std::string> OptionalString(const nlohmann::json& value, const std::string& where,
                                              const std::string& field) const;
    // An id: 1-40 characters of a-z, 0-9, '_' and '-' (it names folders and assets).
    std::string Id(const nlohmann::json& value, const std::string& where, const std::string& field) const;
    double Number(const nlohmann::json& value, const std::string& where, const std::string& field, double low,
                  double high) const;
    long long Integer(const nlohmann::json& value, const std::string& where, const std::string& field) const;
    std::array<double, 4> Color(const nlohmann::json& value, const std::string& where, const std::string& field) const;
    // A file next to the source (a relative path without ".."), which must exist.
    std::filesystem::path SiblingFile(const nlohmann::json& value, const std::string& where,
                                      const std::string& field) const;

    [[noreturn]] void Fail(const std::string& element, const std::string& reason) const;
    static std::string Join(const std::string& where, const std::string& field);

private:
    std::filesystem::path m_file;
    nlohmann::json m_root;
};

}  // namespace quodra::bake
