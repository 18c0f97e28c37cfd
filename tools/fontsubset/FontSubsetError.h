// A problem the font subsetting cannot get past: it names the file, the element in it and
// the reason, and ends the run (the build fails with that line).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quodra::fonts {

class FontSubsetError : public std::runtime_error {
public:
    FontSubsetError(const std::filesystem::path& file, const std::string& element, const std::string& reason)
        : std::runtime_error(file.string() + ": " + element + ": " + reason) {}
};

}  // namespace quodra::fonts
