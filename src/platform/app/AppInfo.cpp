#include "platform/app/AppInfo.h"

#include <SDL.h>

#ifndef QUODRA_APP_VERSION
#error "QUODRA_APP_VERSION must be defined by the build"
#endif

namespace quodra {

std::string_view AppInfo::Version() { return QUODRA_APP_VERSION; }

std::string_view AppInfo::PackageId() { return "com.quodra.game"; }

std::string_view AppInfo::PlatformName() { return SDL_GetPlatform(); }

}  // namespace quodra
