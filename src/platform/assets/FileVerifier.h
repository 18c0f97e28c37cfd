// Size and SHA-256 of files, so that content read from disk (above all from the download
// cache) is only used when it is exactly what its catalogue lists. The size is checked
// first: it costs one stat and settles most damaged or partial files without reading them.
// Thread-safe: loads and cache checks run on worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class FileVerifier {
public:
    // Refused: the path itself was refused (see AssetPath) before any file was looked at.
    enum class Outcome { Valid, Missing, NotAFile, WrongSize, WrongHash, Unreadable, Refused };

    struct Check {
        Outcome outcome = Outcome::Valid;
        std::string reason;  // for a message that names the file; empty when valid

        bool Valid() const { return outcome == Outcome::Valid; }
    };

    struct Read {
        std::vector<std::uint8_t> bytes;  // the file's contents; empty unless valid
        Check check;
    };

    // Whether the file is there with this size (bytes) and SHA-256 (hex, either case).
    static Check Verify(const std::filesystem::path& file, std::uint64_t size, std::string_view sha256);
    // Reads the file once and checks what was read, so the bytes handed on are the ones
    // that were verified even if the file changes meanwhile.
    static Read ReadVerified(const std::filesystem::path& file, std::uint64_t size, std::string_view sha256);
};

}  // namespace quodra
