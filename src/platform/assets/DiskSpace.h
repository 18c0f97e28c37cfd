// How much more the disk holding a folder can take: the download cache checks it before a
// download, so that a download never fills the disk the game's own files live on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quodra {

class DiskSpace {
public:
    struct Figures {
        std::uint64_t available = 0;  // bytes a process without special rights can still write
        std::uint64_t blockSize = 1;  // bytes; every file takes whole blocks

        // Bytes a file of `size` bytes takes on the disk.
        std::uint64_t Taken(std::uint64_t size) const;
    };

    // Of the file system that holds path (its nearest existing folder when path does not
    // exist yet); none when the system cannot say. Any thread.
    static std::optional<Figures> Of(const std::filesystem::path& path);
};

}  // namespace quodra
