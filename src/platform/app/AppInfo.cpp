/*
 * Answers what is running from the build's version macro, a fixed identifier, SDL, and on desktop
 * Linux a search of dpkg's file lists for the executable's path. That search is the one costly
 * answer, so it runs once and its result is kept.
 */
#include "platform/app/AppInfo.h"

#include <SDL.h>

#include <fstream>
#include <system_error>
#include <vector>

#ifndef QUODRA_APP_VERSION
#error "QUODRA_APP_VERSION must be defined by the build"
#endif

namespace quodra {
namespace {

// A list that cannot be opened yields no lines, so it counts as not naming the file.
bool ListNamesOneOf(const std::filesystem::path& list, const std::vector<std::string>& paths) {
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line))
        for (const std::string& path : paths)
            if (line == path) return true;
    return false;
}

std::string FindInstaller() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return AppInfo::InstallerOf(executable, "/var/lib/dpkg/info");
#else
    return {};
#endif
}

}  // namespace

std::string_view AppInfo::Version() { return QUODRA_APP_VERSION; }

std::string_view AppInfo::PackageId() { return "com.quodra.game"; }

std::string_view AppInfo::PlatformName() { return SDL_GetPlatform(); }

std::string_view AppInfo::InstallerName() {
    static const std::string name = FindInstaller();
    return name;
}

std::string AppInfo::InstallerOf(const std::filesystem::path& executable, const std::filesystem::path& dpkgLists) {
    const std::string path = executable.lexically_normal().string();
    std::vector<std::string> names{path};
    constexpr std::string_view usr = "/usr/";
    // Keeps the slash that ends the prefix: "/usr/bin/quodra" also gives "/bin/quodra".
    if (path.starts_with(usr)) names.push_back(path.substr(usr.size() - 1));
    std::error_code error;
    // An absent or unreadable folder sets error, which ends the search with an empty name instead
    // of an exception.
    for (std::filesystem::directory_iterator it(dpkgLists, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".list" && ListNamesOneOf(it->path(), names)) return "dpkg";
    }
    return {};
}

}  // namespace quodra
