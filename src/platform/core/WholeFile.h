// Whole files read into memory at once: sources, documents and stamps small enough to
// hold. There is no size limit, so files whose size is not to be trusted (the download
// cache) go through FileVerifier instead, which checks the size first. Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

class WholeFile {
public:
    // Nothing when the file cannot be opened or read (missing, a folder, a read error).
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& file);
    static std::optional<std::string> ReadText(const std::filesystem::path& file);
};

}  // namespace quodra
