// Where the game keeps its files: the data folder (preferences) and the cache folder
// (downloaded content). Both follow the XDG base directories unless --data-dir is given,
// in which case the cache is its "cache" subfolder.
#pragma once

#include <filesystem>
#include <optional>

namespace quodra {

class AppPaths {
public:
    static void Configure(const std::optional<std::filesystem::path>& dataDirOverride);
    static const std::filesystem::path& DataDir();
    static const std::filesystem::path& CacheDir();
    // The preference store's file, in the data folder.
    static std::filesystem::path PreferenceFile();
    // The folder of the running executable (its assets lie beside it).
    static std::filesystem::path ExecutableDir();
    // The baked assets, found from the executable so that either tree can move: an
    // installed one keeps them in ../share/quodra, a build tree in ../assets.
    static std::filesystem::path AssetsDir();
};

}  // namespace quodra
