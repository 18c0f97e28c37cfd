// Checked reads of one authored JSON source (a world, the themes, a skeleton, the sound
// list, a score), each problem a BakeError naming the file, the element and the reason.
// An element is a value's path in the document ("levels[2].cutting") or what the reader
// calls it ("tracks[0] (drums).volume"). Values are read two ways:
//   - a value the caller found, named by the caller:     Number(value, element, low, high)
//   - a field of an object, named by the object's path:  Number(object, where, field, low, high)
//     (the field must be there and not null; its element is Join(where, field)).
// The document keeps the order it was written in, for bakers that copy it.
#pragma once

#include "BakeError.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace quodra::bake {

class JsonSource {
public:
    using Json = nlohmann::ordered_json;

    // Reads and parses the file. Throws BakeError: (file, "file") when it cannot be read,
    // (file, element) when it is no JSON.
    explicit JsonSource(std::filesystem::path file, const std::string& element = "JSON");
    // A text already read, which file names in messages.
    JsonSource(std::filesystem::path file, const std::string& text, const std::string& element);

    const std::filesystem::path& File() const { return m_file; }
    const Json& Root() const { return m_root; }

    [[noreturn]] void Fail(const std::string& element, const std::string& reason) const;
    static std::string Join(const std::string& where, const std::string& field);

    // ---- values
    double Number(const Json& value, const std::string& element, double low, double high) const;
    int Whole(const Json& value, const std::string& element, int low, int high) const;  // 2.0 is whole
    std::string Text(const Json& value, const std::string& element) const;
    bool Flag(const Json& value, const std::string& element) const;
    // Refuses a key of object that is not in known.
    void OnlyKnown(const Json& object, std::initializer_list<const char*> known, const std::string& element) const;

    // ---- fields of an object value; where names the object ("" for the root)
    const Json& Field(const Json& object, const std::string& where, const std::string& field) const;
    bool Has(const Json& object, const std::string& field) const;  // present and not null
    double Number(const Json& object, const std::string& where, const std::string& field, double low,
                  double high) const;
    int Whole(const Json& object, const std::string& where, const std::string& field, int low, int high) const;
    std::string Text(const Json& object, const std::string& where, const std::string& field) const;
    std::optional<std::string> OptionalText(const Json& object, const std::string& where,
                                            const std::string& field) const;
    // An id: 1-40 characters of a-z, 0-9, '_' and '-' (it names folders and assets).
    std::string Id(const Json& object, const std::string& where, const std::string& field) const;
    std::array<double, 4> Color(const Json& object, const std::string& where, const std::string& field) const;
    // A file next to the source (a relative path without ".."), which must exist.
    std::filesystem::path SiblingFile(const Json& object, const std::string& where, const std::string& field) const;

    // A short rendering of a value for messages.
    static std::string Describe(const Json& value);
    static std::string Format(double number);

private:
    std::filesystem::path m_file;
    Json m_root;
};

}  // namespace quodra::bake
