// What the settings need of the sound service: the volume of a sound group. The service
// (SoundManager) builds on storage, so storage reaches it through this interface rather
// than linking it.
#pragma once

#include "platform/core/Runtime.h"

#include <string_view>

namespace quodra {

class ISoundGroupVolume {
public:
    virtual ~ISoundGroupVolume() = default;

    // volume 0-1 for the group with this id ("Music", "Effects", "Voices").
    virtual void SetGroupVolume(std::string_view groupId, float volume) = 0;

    // The active sound service in the loaded scenes, or null.
    static ISoundGroupVolume* Find() { return FindObjectOfType<ISoundGroupVolume>(); }
};

}  // namespace quodra
