// One group of a Mixer: a named volume fader in decibels that scales every voice sent to
// it and to its child groups. Built by Mixer; lives as long as its mixer.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quodra {

class Mixer;

class MixerGroup {
public:
    // Fader range, decibels: MinDecibels and below is silence; gains stop at MaxDecibels.
    static constexpr float MinDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;
    // Linear gain of a fader setting: 10^(dB/20) within the range, 0 at MinDecibels or below.
    static float DecibelsToGain(float decibels);

    const std::string& Name() const { return m_name; }
    // Names from the master group down, joined by '/': "Master/Music".
    const std::string& Path() const { return m_path; }
    MixerGroup* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<MixerGroup>>& Children() const { return m_children; }
    Mixer& GetMixer() const { return *m_mixer; }

    // Decibels: the value the mixer was authored with, and the one in effect now.
    float StoredVolume() const { return m_storedVolume; }
    float Volume() const;
    // Name of the exposed parameter driving this group's volume; empty when there is none.
    const std::string& ExposedVolume() const { return m_exposedVolume; }

    // Linear gain of this group times its parents'; the voices sent to it slide there over
    // AudioEngine::FadeFrames after a change.
    float Gain() const;

private:
    friend class Mixer;
    friend class AudioEngine;
    friend class AudioVoice;

    MixerGroup(Mixer& mixer, MixerGroup* parent, std::string name, float storedVolume, std::string exposedVolume);
    // Callers hold the engine's mutex.
    void SetVolumeLocked(float decibels);
    float GainLocked() const;

    Mixer* m_mixer;
    MixerGroup* m_parent;
    std::string m_name;
    std::string m_path;
    float m_storedVolume;
    std::string m_exposedVolume;
    std::vector<std::unique_ptr<MixerGroup>> m_children;
    float m_volume;  // decibels, guarded by the engine's mutex
    float m_gain;    // DecibelsToGain(m_volume), likewise
};

}  // namespace quodra
