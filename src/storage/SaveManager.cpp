#include "storage/SaveManager.h"

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <variant>

namespace quodra {
namespace {

constexpr const char* kVersionKey = "v";
constexpr const char* kLevelKey = "Level";
constexpr const char* kGameCountKey = "GameCount";
constexpr const char* kLastScoreKey = "LastScore";
constexpr const char* kHighScoreKey = "HighScore";
constexpr const char* kPlayerNameKey = "PlayerName";
constexpr const char* kLevelTriesKey = "LevelTries";
constexpr const char* kSoundEnabledKey = "SoundEnabled";
constexpr const char* kHapticsEnabledKey = "HapticsEnabled";

}  // namespace

void SaveManager::Start() {
    // "v" is written only here, so a store that never met a versioned build stays as it is.
    if (!PlayerPrefs::HasKey(kVersionKey)) return;
    const std::string stored = PlayerPrefs::GetString(kVersionKey);
    if (stored == m_saveVersion) return;
    // A downgrade or one damaged value would otherwise erase a child's progress for good:
    // the whole store is copied aside first, and without a copy nothing is wiped.
    PreferenceStore& store = PlayerPrefs::Store();
    if (!store.File().empty()) {
        // Saved first, so that the copy holds what was set this run too.
        std::string error = "it could not be saved";
        const std::optional<std::filesystem::path> copy =
            PlayerPrefs::Save() ? store.CopyAside("before-wipe", error) : std::nullopt;
        if (!copy) {
            Log::Error("[SaveManager] Saved data of version '" + stored + "' not wiped for version '" +
                       m_saveVersion + "': it could not be copied first (" + error +
                       "); trying again at the next start");
            return;
        }
        Log::Info("[SaveManager] Saved data of version '" + stored + "' copied to '" + copy->string() +
                  "' before the wipe for version '" + m_saveVersion + "'");
    }
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(kVersionKey, m_saveVersion);
    ForceSave();  // the wipe reaches the disk even if nothing else is written this run
}

// The stored value of type T; the default, stored, when the key is missing; the default
// with a warning, and the stored value left for recovery, when it holds another type.
template <class T>
T SaveManager::Read(const std::string& id, const T& defaultValue) {
    const std::optional<PreferenceStore::Value> stored = PlayerPrefs::Store().Get(id);
    if (!stored) {
        if constexpr (std::is_same_v<T, int>)
            SetInt(id, defaultValue);
        else if constexpr (std::is_same_v<T, float>)
            SetFloat(id, defaultValue);
        else
            SetString(id, defaultValue);
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&*stored)) return *value;
    Log::Warning("[SaveManager] Key '" + id + "' holds " + std::string(PreferenceStore::KindOf(*stored)) + ", not " +
                 std::string(PreferenceStore::KindOf(PreferenceStore::Value(T{}))) + ": read as its default");
    return defaultValue;
}

int SaveManager::GetInt(const std::string& id, int defaultValue) { return Read<int>(id, defaultValue); }
float SaveManager::GetFloat(const std::string& id, float defaultValue) { return Read<float>(id, defaultValue); }

std::string SaveManager::GetString(const std::string& id, const std::string& defaultValue) {
    return Read<std::string>(id, defaultValue);
}

bool SaveManager::GetBool(const std::string& id, bool defaultValue) { return Read<int>(id, defaultValue ? 1 : 0) == 1; }

void SaveManager::SetInt(const std::string& id, int value) { PlayerPrefs::SetInt(id, value); }
void SaveManager::SetFloat(const std::string& id, float value) { PlayerPrefs::SetFloat(id, value); }
void SaveManager::SetString(const std::string& id, const std::string& value) { PlayerPrefs::SetString(id, value); }
void SaveManager::SetBool(const std::string& id, bool value) { PlayerPrefs::SetInt(id, value ? 1 : 0); }

void SaveManager::ForceSave() { PlayerPrefs::Save(); }

int SaveManager::GetLevel() { return GetInt(kLevelKey, 1); }
void SaveManager::SetLevel(int level) { SetInt(kLevelKey, level); }
void SaveManager::GoToNextLevel() { SetLevel(GetLevel() + 1); }
void SaveManager::GoToPrevLevel() { SetLevel(std::max(GetLevel() - 1, 1)); }
void SaveManager::ForceLevel(int level) { SetLevel(level); }

int SaveManager::GetGameCount() { return GetInt(kGameCountKey, 0); }
void SaveManager::SetGameCount(int count) { SetInt(kGameCountKey, count); }
void SaveManager::CountNewGame() { SetGameCount(GetGameCount() + 1); }

int SaveManager::GetLastScore() { return GetInt(kLastScoreKey, 0); }
void SaveManager::SetLastScore(int score) { SetInt(kLastScoreKey, score); }
int SaveManager::GetHighScore() { return GetInt(kHighScoreKey, 0); }
void SaveManager::SetHighScore(int score) { SetInt(kHighScoreKey, score); }

std::string SaveManager::GetPlayerName() { return GetString(kPlayerNameKey, "Player"); }
void SaveManager::SetPlayerName(const std::string& name) { SetString(kPlayerNameKey, name); }

int SaveManager::GetLevelTries() { return GetInt(kLevelTriesKey, 0); }
void SaveManager::AddLevelTry() { SetInt(kLevelTriesKey, GetLevelTries() + 1); }
void SaveManager::ResetLevelTries() { SetInt(kLevelTriesKey, 0); }

bool SaveManager::GetSoundEnabled() { return GetBool(kSoundEnabledKey, true); }
void SaveManager::SetSoundEnabled(bool enabled) { SetBool(kSoundEnabledKey, enabled); }
bool SaveManager::GetHapticsEnabled() { return GetBool(kHapticsEnabledKey, true); }
void SaveManager::SetHapticsEnabled(bool enabled) { SetBool(kHapticsEnabledKey, enabled); }

}  // namespace quodra
