#include "storage/Settings.h"

#include "base/IHapticFeedback.h"
#include "base/ISoundGroupVolume.h"
#include "platform/core/Log.h"
#include "storage/PrefStorage.h"
#include "storage/SaveManager.h"

namespace quodra {

bool Settings::Music() { return PrefStorage::GetBool(PF_SETTINGS_MUSIC); }

void Settings::SetMusic(bool on) {
    PrefStorage::SetBool(PF_SETTINGS_MUSIC, on);
    SetSoundGroupVolume("Music", on ? 1.0f : 0.0f);
}

bool Settings::Sound() { return PrefStorage::GetBool(PF_SETTINGS_SFX); }

void Settings::SetSound(bool on) {
    PrefStorage::SetBool(PF_SETTINGS_SFX, on);
    SetSoundGroupVolume("Effects", on ? 1.0f : 0.0f);
}

bool Settings::Haptics() {
    if (SaveManager* save = SaveManager::Instance()) return save->GetHapticsEnabled();
    Log::Warning("[Settings] No SaveManager in the loaded scenes: haptics read as on");
    return true;
}

void Settings::SetHaptics(bool on) {
    SetHapticsActive(on);
    if (SaveManager* save = SaveManager::Instance()) {
        save->SetHapticsEnabled(on);
        // On disk at once, like music and sound: the save manager's setters leave that to it.
        save->ForceSave();
        return;
    }
    Log::Warning(std::string("[Settings] No SaveManager in the loaded scenes: haptics ") + (on ? "on" : "off") +
                 " not stored");
}

void Settings::Initialize() {
    SetMusic(Music());
    SetSound(Sound());
    SetHaptics(Haptics());
}

// While the sound service is absent the call is skipped.
void Settings::SetSoundGroupVolume(std::string_view group, float volume) {
    if (ISoundGroupVolume* sound = ISoundGroupVolume::Find()) sound->SetGroupVolume(group, volume);
}

// The haptic manager sits above storage (services build on the frame, which links storage),
// so it is reached through its frame interface. With none in the loaded scenes there is
// nothing to switch.
void Settings::SetHapticsActive(bool active) {
    if (IHapticFeedback* haptics = IHapticFeedback::Find()) haptics->SetHapticsActive(active);
}

}  // namespace quodra
