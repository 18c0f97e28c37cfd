#include "storage/Settings.h"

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

// Sound service hook: SoundManager::Instance()->SetGroupVolume(group, volume) when the service exists (not built yet).
void Settings::SetSoundGroupVolume(std::string_view, float) {}

// Haptics service hook: HapticManager::Instance()->SetHapticsActive(active) when the service exists (not built yet).
void Settings::SetHapticsActive(bool) {}

}  // namespace quodra
