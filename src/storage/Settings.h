// The three switches of the settings screen, stored and applied to the sound and haptics
// services, each written to disk at once. Music and sound effects are kept through the
// typed preference layer; haptics through the save manager.
#pragma once

#include "storage/PrefStorageKey.h"

#include <string_view>

namespace quodra {

class Settings {
public:
    static inline const PrefStorageKey<bool> PF_SETTINGS_MUSIC{"settings.music", true};
    static inline const PrefStorageKey<bool> PF_SETTINGS_SFX{"settings.sfx", true};

    // Writing music or sound stores the switch, then sets the volume of the sound group
    // "Music" or "Effects" to 1 (on) or 0 (off). "Voices" follows no setting.
    static bool Music();
    static void SetMusic(bool on);
    static bool Sound();
    static void SetSound(bool on);

    // Writing haptics switches the haptics service first, then stores the switch in the
    // save manager and commits it.
    static bool Haptics();
    static void SetHaptics(bool on);

    // Writes each setting with its stored value (music, sound, haptics) so that the
    // services follow what is stored. Called once at start-up.
    static void Initialize();

private:
    // Volume 0-1 of a sound group of the sound service.
    static void SetSoundGroupVolume(std::string_view group, float volume);
    static void SetHapticsActive(bool active);
};

}  // namespace quodra
