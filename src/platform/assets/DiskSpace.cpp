/*
 * Asks the file system how much room is left and rounds file sizes up to its blocks, so that the
 * two can be compared in bytes.
 */
#include "platform/assets/DiskSpace.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace quodra {

std::uint64_t DiskSpace::Figures::Taken(std::uint64_t size) const {
    const std::uint64_t block = std::max<std::uint64_t>(blockSize, 1);
    // With 4096-byte blocks, 1 byte gives 4096, 4097 bytes give 8192, and 0 stays 0.
    return (size + block - 1) / block * block;
}

std::optional<DiskSpace::Figures> DiskSpace::Of(const std::filesystem::path& path) {
    std::filesystem::path folder = path;
    std::error_code ec;
    while (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        // A root folder is its own parent, so climbing on from it would never end.
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    // A relative path of which no part exists has been stripped to nothing by now.
    if (folder.empty()) folder = ".";
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    Figures figures;
    // Blocks kept for the system's own use do not count: the game's files cannot have them.
    figures.available = static_cast<std::uint64_t>(disk.f_bavail) * static_cast<std::uint64_t>(disk.f_frsize);
    figures.blockSize = std::max<std::uint64_t>(disk.f_frsize, 1);
    return figures;
}

}  // namespace quodra
