// Starts loading the splash's pictures before the window opens, so that decoding them
// overlaps the window's creation and the first frame can already show the dressed splash.
// A module of the runtime, installed by the game before it opens its window: it reads the
// theme list, picks today's theme as the season manager will, and starts its look. The
// startup scene's controller takes the look over (Take); a look never taken is given back
// with the module.
#pragma once

#include "content/ContentRef.h"
#include "startup/SeasonLook.h"
#include "startup/SeasonList.h"

#include <memory>
#include <string>

namespace quodra {

class Runtime;

class SplashPrefetch {
public:
    SplashPrefetch(Runtime& runtime, const ContentRef<SeasonList>& list);

    // The look started for this theme, or null when none was started or it was for
    // another theme (the day changed in between).
    std::unique_ptr<SeasonLook> Take(const SeasonContent& season);

private:
    std::string m_theme;
    std::unique_ptr<SeasonLook> m_look;
};

}  // namespace quodra
