// The baker's whole files: a source that cannot be read is a BakeError naming it, and an
// output is written only when its bytes change, beside its place first and then moved
// over it, so a reader never sees half a file and an unchanged file keeps its time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::bake {

class BakeFiles {
public:
    // Throws BakeError(file, element, "it cannot be opened").
    static std::string ReadText(const std::filesystem::path& file, const std::string& element = "file");
    static std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, const std::string& element = "file");

    // Makes the file's folders too. Returns whether the file was written; throws
    // BakeError(file, element, ...) when it cannot be.
    static bool WriteIfChanged(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                               const std::string& element = "file");
    static bool WriteIfChanged(const std::filesystem::path& file, std::string_view text,
                               const std::string& element = "file");
};

}  // namespace quodra::bake
