// Renders the game's sounds and music from small authored scores (libfluidsynth with the
// General MIDI soundfont; synthesised where no instrument fits), normalises their
// loudness, encodes them as OGG Vorbis and writes the sound list the sound manager reads.
#pragma once

#include <filesystem>

namespace quodra::bake {

struct AudioBakeSettings {
    std::filesystem::path sources;     // content/sounds (sounds.json, scores/)
    std::filesystem::path resources;   // build/<preset>/assets/resources
    std::filesystem::path soundfont;   // /usr/share/sounds/sf2/FluidR3_GM.sf2
    std::filesystem::path stamps;      // the clips of earlier bakes (BakeCache), by sound
    std::filesystem::path mixer;       // content/resources/Mixer.json; empty: every group at 0 dB
};

// Writes resources/audio/<id>.ogg and resources/SoundList.json once every clip keeps the
// rules of SoundRules. Throws BakeError.
void BakeAudio(const AudioBakeSettings& settings);

}  // namespace quodra::bake
