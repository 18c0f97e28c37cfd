// What the running application is: its version, its package identifier and the
// platform it runs on.
#pragma once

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
};

}  // namespace quodra
