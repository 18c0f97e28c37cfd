// The stored volumes of the game's mixer (content/resources/Mixer.json, the format of
// src/platform/audio/Mixer.h), read by the audio bake so that the loudness rules weigh each
// sound as the game plays it: through its group and that group's parents.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quodra::bake {

class MixerLevels {
public:
    // Every group at 0 dB: the mix as the sounds alone set it.
    MixerLevels() = default;
    // Reads the mixer. Throws BakeError("<file>", "<element>", "<reason>").
    static MixerLevels Read(const std::filesystem::path& file);
    static MixerLevels Parse(const std::string& text, const std::filesystem::path& file);

    // Decibels a sound routed to the group (named by its own name) is played at, its
    // parents' volumes included; 0 for a group the mixer does not have.
    double GroupDb(const std::string& group) const;

private:
    std::map<std::string, double> m_groups;  // by name, decibels from the master down
};

}  // namespace quodra::bake
