// What the game remembers about its one anonymous player: whether the first level was
// finished, a random global user id, and the completed levels of each world. The
// progress record is parsed once for each change of the store (a level grid asks once a
// cell) and answered from that copy; an unreadable record (one longer than
// GameProgress::kMaxTextBytes included, which is not parsed at all) is reported at every
// query, as if it were read afresh each time.
#pragma once

#include "storage/GameProgress.h"
#include "storage/PrefStorageKey.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quodra {

class Player {
public:
    static inline const PrefStorageKey<bool> PF_GAME_ONBOARDING{"player.game.onboarding", false};
    static inline const PrefStorageKey<std::optional<std::string>> PF_GLOBAL_USER_ID{"player.global.uid",
                                                                                     std::nullopt};
    static inline const PrefStorageKey<std::shared_ptr<GameProgress>> PF_GAME_PROGRESS{"player.game.progress",
                                                                                       nullptr};
    // A stored progress text that could not be read is kept here before the next
    // completion overwrites it, so that it can still be recovered by hand.
    static inline const PrefStorageKey<std::optional<std::string>> PF_GAME_PROGRESS_UNREADABLE{
        "player.game.progress.unreadable", std::nullopt};

    static bool FinishedOnBoarding();
    static void MarkOnBoardingFinished();

    // The stored id; on first use a new random one (36 characters, lower-case hex in
    // groups 8-4-4-4-12) is made and stored.
    static std::string UserID();

    static bool HasCompletedLevel(const std::string& worldID, const std::string& levelID);
    // Records the level in the stored progress (a new record when none can be read).
    static void MarkLevelAsComplete(const std::string& worldID, const std::string& levelID);

private:
    // Null when nothing is stored or the stored text cannot be read (logged).
    static std::shared_ptr<const GameProgress> LoadProgress();
    // False (logged) when it could not be saved.
    static bool SaveProgress(const std::shared_ptr<GameProgress>& progress);
    // Keeps the unreadable stored text aside, before a completion overwrites it.
    static void KeepUnreadableProgress();
};

}  // namespace quodra
