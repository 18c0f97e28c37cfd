#include "storage/Player.h"

#include "platform/app/Guid.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "storage/PrefStorage.h"

#include <exception>

namespace quodra {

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
    // Answered from the stored text as it is read, without building the record: a level
    // grid asks once per cell. An empty text is no progress (the key's default).
    const std::string text = PlayerPrefs::GetString(PrefStorage::StoredKey(PF_GAME_PROGRESS, nullptr));
    if (text.empty()) return false;
    try {
        return GameProgress::HasCompletedLevel(text, worldID, levelID);
    } catch (const std::exception& error) {
        ReportUnreadableProgress(error);
        return false;
    }
}

void Player::MarkLevelAsComplete(const std::string& worldID, const std::string& levelID) {
    std::shared_ptr<GameProgress> progress = LoadProgress();
    if (!progress) progress = std::make_shared<GameProgress>();
    progress->MarkLevelAsComplete(worldID, levelID);
    SaveProgress(progress);
}

std::shared_ptr<GameProgress> Player::LoadProgress() {
    try {
        return PrefStorage::GetObject(PF_GAME_PROGRESS);
    } catch (const std::exception& error) {
        ReportUnreadableProgress(error);
        return nullptr;
    }
}

void Player::SaveProgress(const std::shared_ptr<GameProgress>& progress) {
    try {
        PrefStorage::SetObject(PF_GAME_PROGRESS, progress);
    } catch (const std::exception& error) {
        Log::Error(std::string("[PL] Game Progress saving failed:\n") + error.what());
    }
}

void Player::ReportUnreadableProgress(const std::exception& error) {
    // Kept before anything can overwrite it; every query meets the same text again, and
    // one copy on disk is enough.
    const std::string text = PlayerPrefs::GetString(PrefStorage::StoredKey(PF_GAME_PROGRESS, nullptr));
    if (PrefStorage::GetString(PF_GAME_PROGRESS_UNREADABLE) != text)
        PrefStorage::SetString(PF_GAME_PROGRESS_UNREADABLE, text);
    Log::Error(std::string("[PL] Game Progress loading failed:\n") + error.what());
}

}  // namespace quodra
