// A level to play as soon as the main scene starts, in place of the home screen (the
// command line's --level WORLD/LEVEL: screenshots, demos, the self-playing bot). A module
// of the runtime; without it the game opens on the home screen.
#pragma once

#include <string>

namespace quodra {

struct StartLevelRequest {
    std::string world;
    std::string level;

    // "farm/cow": world "farm", level "cow".
    static StartLevelRequest FromText(const std::string& worldSlashLevel) {
        const std::size_t slash = worldSlashLevel.find('/');
        return {worldSlashLevel.substr(0, slash),
                slash == std::string::npos ? std::string() : worldSlashLevel.substr(slash + 1)};
    }
};

}  // namespace quodra
