/*
 * Works out the data and cache folders into one shared pair that the getters return by reference,
 * and finds the executable and the assets through SDL's base path. An explicit Configure replaces
 * both folders; without one, the first getter to find its path empty configures the defaults.
 */
#include "platform/app/AppPaths.h"

#include <SDL.h>

#include <cstdlib>

namespace quodra {
namespace {

constexpr const char* kAppFolder = "quodra";

struct Paths {
    std::filesystem::path data;
    std::filesystem::path cache;
};

Paths& State() {
    static Paths paths;
    return paths;
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    // A relative value is passed over like an unset or empty one, and the folder under HOME is
    // used.
    if (const char* value = std::getenv(variable); value && *value && std::filesystem::path(value).is_absolute())
        return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallbackUnderHome;
}

}  // namespace

void AppPaths::Configure(const std::optional<std::filesystem::path>& dataDirOverride) {
    Paths& paths = State();
    if (dataDirOverride) {
        paths.data = *dataDirOverride;
        paths.cache = *dataDirOverride / "cache";
    } else {
        paths.data = XdgFolder("XDG_DATA_HOME", ".local/share") / kAppFolder;
        paths.cache = XdgFolder("XDG_CACHE_HOME", ".cache") / kAppFolder;
    }
}

const std::filesystem::path& AppPaths::DataDir() {
    if (State().data.empty()) Configure(std::nullopt);
    return State().data;
}

const std::filesystem::path& AppPaths::CacheDir() {
    if (State().cache.empty()) Configure(std::nullopt);
    return State().cache;
}

std::filesystem::path AppPaths::PreferenceFile() { return DataDir() / "prefs.sqlite"; }

std::filesystem::path AppPaths::ExecutableDir() {
    char* base = SDL_GetBasePath();
    if (!base) return std::filesystem::current_path();
    std::filesystem::path folder(base);
    // SDL allocates this string for the caller, so it is freed once the path holds a copy.
    SDL_free(base);
    return folder;
}

std::filesystem::path AppPaths::AssetsDir() {
    std::filesystem::path bin = ExecutableDir();
    if (!bin.has_filename()) bin = bin.parent_path();  // SDL's base path ends in '/'
    // For "/usr/bin/" the step above leaves "/usr/bin", giving "/usr" here; without it this would
    // yield "/usr/bin" again.
    const std::filesystem::path prefix = bin.parent_path();
    std::error_code ignored;
    if (std::filesystem::is_directory(prefix / "share" / "quodra", ignored)) return prefix / "share" / "quodra";
    return prefix / "assets";
}

}  // namespace quodra
