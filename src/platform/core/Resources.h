// The built-in resources shipped with the game: authored JSON files among the embedded
// assets, loaded by name ("StateIds" reads <root>/StateIds.json).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class Resources {
public:
    static void SetRoot(std::filesystem::path folder);
    static const std::filesystem::path& Root();

    // The file's text, or nothing when there is no such resource (or the name tries to
    // leave the resource folder).
    static std::optional<std::string> LoadText(std::string_view name);
};

}  // namespace quodra
