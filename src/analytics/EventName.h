// Event names shared by the callers of the analytics hub and its engines.
#pragma once

namespace quodra {

struct EventName {
    static constexpr const char* LevelStart = "level_start";
    static constexpr const char* LevelEnd = "level_end";
    static constexpr const char* LevelUp = "level_up";
    static constexpr const char* EarnCredits = "earn_credits";
    static constexpr const char* SpendCredits = "spend_credits";
    static constexpr const char* TutorialBegin = "tutorial_begin";
    static constexpr const char* TutorialComplete = "tutorial_complete";
};

}  // namespace quodra
