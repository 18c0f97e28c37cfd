// The preference keys of the install, launch and pause bookkeeping (AppToolkit).
#pragma once

#include "storage/PrefStorageKey.h"

#include <optional>
#include <string>

namespace quodra {

class AppConstants {
public:
    // The install moment and version, in the stored date form (StringExtensions).
    static inline const PrefStorageKey<std::optional<std::string>> PF_APP_INSTALL_DATE{"app.install.date",
                                                                                       std::nullopt};
    static inline const PrefStorageKey<std::optional<std::string>> PF_APP_INSTALL_VERSION{"app.install.version",
                                                                                          std::nullopt};
    // Distinct calendar days with a launch or resume.
    static inline const PrefStorageKey<int> PF_APP_LAUNCH_DAYS{"app.launch.days", 0};
    // The last counted launch, in the stored date form.
    static inline const PrefStorageKey<std::optional<std::string>> PF_APP_LAUNCH_LAST_DATE{"app.launch.last.date",
                                                                                           std::string()};
    // The last pause, Unix seconds kept in 32 bits (exact until January 2038).
    static inline const PrefStorageKey<int> PF_APP_PAUSE_LAST_TIMESTAMP{"app.pause.last.timestamp", 0};
};

}  // namespace quodra
