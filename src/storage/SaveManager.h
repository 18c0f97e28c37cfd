// The framework's simple save service: named values read and written directly in the
// preference store, and a wipe of the whole store when the stored save version differs
// from the build's. The wipe first copies the store aside as
// "<store file>.before-wipe-<date>-<time>" and does not happen when no copy can be made.
// Getters store the default of a missing key; nothing here commits to disk except
// ForceSave and the wipe.
#pragma once

#include "base/SingletonMB.h"

#include <string>

namespace quodra {

class SaveManager : public SingletonMB<SaveManager> {
public:
    // Configuration: the build's save version. A store holding another "v" is copied aside
    // and wiped when the scene starts this service.
    std::string m_saveVersion = "1.0";

    // When the key is missing, the default is stored (not committed) and returned. A key
    // holding a value of another type (text where a number belongs) reads as the default,
    // with a warning, and keeps what it holds.
    int GetInt(const std::string& id, int defaultValue);
    float GetFloat(const std::string& id, float defaultValue);
    std::string GetString(const std::string& id, const std::string& defaultValue);
    bool GetBool(const std::string& id, bool defaultValue);  // stored 1 is true, anything else false

    void SetInt(const std::string& id, int value);
    void SetFloat(const std::string& id, float value);
    void SetString(const std::string& id, const std::string& value);
    void SetBool(const std::string& id, bool value);  // stored as 1 or 0

    // Commits everything to disk now.
    void ForceSave();

    int GetLevel();
    void GoToNextLevel();
    void GoToPrevLevel();  // never below 1
    void ForceLevel(int level);

    int GetGameCount();
    void CountNewGame();

    int GetLastScore();
    void SetLastScore(int score);
    int GetHighScore();
    void SetHighScore(int score);

    std::string GetPlayerName();
    void SetPlayerName(const std::string& name);

    int GetLevelTries();
    void AddLevelTry();
    void ResetLevelTries();

    bool GetSoundEnabled();
    void SetSoundEnabled(bool enabled);
    bool GetHapticsEnabled();
    void SetHapticsEnabled(bool enabled);

protected:
    void Start() override;

private:
    template <class T>
    T Read(const std::string& id, const T& defaultValue);
    void SetLevel(int level);
    void SetGameCount(int count);
};

}  // namespace quodra
