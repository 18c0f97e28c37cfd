#include "storage/Player.h"

#include "platform/app/Guid.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "storage/PrefStorage.h"

#include <cstdint>
#include <exception>
#include <string>

namespace quodra {
namespace {

// The stored progress as last parsed, and the store's revision it was parsed at.
struct ParsedProgress {
    std::uint64_t revision = 0;  // no store has revision 0
    std::shared_ptr<const GameProgress> progress;  // null: none stored, or unreadable
    std::string error;                             // why the stored text is unreadable
};

ParsedProgress& Parsed() {
    static ParsedProgress parsed;
    return parsed;
}

}  // namespace

bool Player::FinishedOnBoarding() { return PrefStorage::GetBool(PF_GAME_ONBOARDING); }

void Player::MarkOnBoardingFinished() { PrefStorage::SetBool(PF_GAME_ONBOARDING, true); }

std::string Player::UserID() {
    if (std::optional<std::string> stored = PrefStorage::GetString(PF_GLOBAL_USER_ID); stored && !stored->empty())
        return *stored;
    std::string id = Guid::New();
    PrefStorage::SetString(PF_GLOBAL_USER_ID, id);
    return id;
}

bool Player::HasCompletedLevel(const std::string& worldID, const std::string& levelID) {
    const std::shared_ptr<const GameProgress> progress = LoadProgress();
    return progress && progress->HasCompletedLevel(worldID, levelID);
}

void Player::MarkLevelAsComplete(const std::string& worldID, const std::string& levelID) {
    const std::shared_ptr<const GameProgress> stored = LoadProgress();
    auto progress = stored ? std::make_shared<GameProgress>(*stored) : std::make_shared<GameProgress>();
    progress->MarkLevelAsComplete(worldID, levelID);
    // What was saved is what the store now holds: no need to parse it back.
    if (SaveProgress(progress)) Parsed() = {PlayerPrefs::Store().Revision(), progress, {}};
}

std::shared_ptr<const GameProgress> Player::LoadProgress() {
    ParsedProgress& parsed = Parsed();
    if (parsed.revision != PlayerPrefs::Store().Revision()) {
        parsed = {};
        try {
            parsed.progress = PrefStorage::GetObject(PF_GAME_PROGRESS);
        } catch (const std::exception& error) {
            parsed.error = error.what();
            KeepUnreadableProgress();
        }
        // Taken after keeping the unreadable text aside, which is a change of its own.
        parsed.revision = PlayerPrefs::Store().Revision();
    }
    if (!parsed.error.empty()) Log::Error("[PL] Game Progress loading failed:\n" + parsed.error);
    return parsed.progress;
}

bool Player::SaveProgress(const std::shared_ptr<GameProgress>& progress) {
    try {
        PrefStorage::SetObject(PF_GAME_PROGRESS, progress);
        return true;
    } catch (const std::exception& error) {
        Log::Error(std::string("[PL] Game Progress saving failed:\n") + error.what());
        return false;
    }
}

void Player::KeepUnreadableProgress() {
    // Kept before anything can overwrite it; one copy on disk is enough.
    const std::string text = PlayerPrefs::GetString(PrefStorage::StoredKey(PF_GAME_PROGRESS, nullptr));
    if (PrefStorage::GetString(PF_GAME_PROGRESS_UNREADABLE) != text)
        PrefStorage::SetString(PF_GAME_PROGRESS_UNREADABLE, text);
}

}  // namespace quodra
