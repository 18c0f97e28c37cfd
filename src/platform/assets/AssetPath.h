// Keeps every file the asset system touches inside its collection's folder. A catalogue
// path is relative text with "/" separators; Check refuses what could name anything else,
// and Confine also follows symbolic links on the way so none can lead out of the folder.
// ConfineWithoutLinks follows none: it is for the folders the game writes into.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quodra {

class AssetPath {
public:
    struct Confined {
        std::filesystem::path path;  // absolute, symbolic links resolved; empty on refusal
        std::string error;           // why the path was refused; empty when it was not

        bool Ok() const { return error.empty(); }
    };

    // Longest path and longest segment accepted, in bytes.
    static constexpr std::size_t kMaxPathBytes = 1024;
    static constexpr std::size_t kMaxSegmentBytes = 255;

    // Empty when `relative` is a clean catalogue path: not empty or absolute, no "." or
    // ".." or empty segments, no backslashes, drive colons or control characters.
    // Otherwise the reason, for a message that names the path and its asset.
    static std::string Check(std::string_view relative);

    // Where `relative` lies below `root`, for reading or writing. Refused when Check
    // refuses it, or when a symbolic link on the way is dangling or leads out of root.
    // The one way into a collection's folder: every file access goes through it.
    static Confined Confine(const std::filesystem::path& root, std::string_view relative);
    // The same, for writing into a folder that only the game fills (the download cache):
    // a symbolic link anywhere below root on the way, the last segment included, is
    // refused rather than followed. (root itself may be reached through links.)
    static Confined ConfineWithoutLinks(const std::filesystem::path& root, std::string_view relative);

    // Whether `path` lies strictly below `folder`; both already absolute and resolved.
    static bool IsBelow(const std::filesystem::path& folder, const std::filesystem::path& path);
};

}  // namespace quodra
