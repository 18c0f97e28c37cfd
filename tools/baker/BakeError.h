// A problem in a content source: it names the file, the element in it and the reason,
// and ends the bake (the build fails with that line).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quodra::bake {

class BakeError : public std::runtime_error {
public:
    BakeError(const std::filesystem::path& file, const std::string& element, const std::string& reason)
        : std::runtime_error(file.string() + ": " + element + ": " + reason) {}
};

}  // namespace quodra::bake
