// What the running application is: its version, its package identifier, the platform it
// runs on and what installed it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quodra {

class AppInfo {
public:
    // The build's version text, "major.minor.patch" (the project version of the build).
    static std::string_view Version();
    // The identifier the stores and the system know the app by.
    static std::string_view PackageId();
    // The platform's name as SDL reports it: "Linux", "Windows", "Mac OS X", "iOS",
    // "Android"...
    static std::string_view PlatformName();

    // The package manager that installed the game, by its own name ("dpkg"); empty when
    // none did (a build run from its tree, a copied folder). Found at the first call and
    // kept: reading dpkg's file lists takes a tenth of a second.
    static std::string_view InstallerName();
    // "dpkg" when one of the file lists (*.list) in dpkgLists (/var/lib/dpkg/info) names
    // the executable, else empty. Lists name /usr/bin files as /bin ones too on systems
    // where /bin is a link to /usr/bin, so either form counts.
    static std::string InstallerOf(const std::filesystem::path& executable, const std::filesystem::path& dpkgLists);
};

}  // namespace quodra
