/*
 * Keeps each group's decibels next to the linear gain worked out from them, so the power function
 * runs only when a volume is set. The gain a voice hears is the product of those cached values up
 * the parent chain.
 */
#include "platform/audio/MixerGroup.h"

#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quodra {

float MixerGroup::DecibelsToGain(float decibels) {
    // Written as a negation so that a value that is not a number also gives silence.
    if (!(decibels > MinDecibels)) return 0.0f;
    // 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
    return std::pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

MixerGroup::MixerGroup(Mixer& mixer, MixerGroup* parent, std::string name, float storedVolume,
                       std::string exposedVolume)
    : m_mixer(&mixer),
      m_parent(parent),
      m_name(std::move(name)),
      m_path(parent ? parent->m_path + "/" + m_name : m_name),
      m_storedVolume(storedVolume),
      m_exposedVolume(std::move(exposedVolume)),
      m_volume(storedVolume),
      m_gain(DecibelsToGain(storedVolume)) {}

float MixerGroup::Volume() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    return m_volume;
}

float MixerGroup::Gain() const {
    std::lock_guard lock(AudioEngine::Get().Mutex());
    return GainLocked();
}

void MixerGroup::SetVolumeLocked(float decibels) {
    m_volume = decibels;
    m_gain = DecibelsToGain(decibels);
}

float MixerGroup::GainLocked() const {
    float gain = m_gain;
    // A group at 0.5 under a master at 0.5 yields 0.25; one silent ancestor silences everything
    // below it.
    for (const MixerGroup* g = m_parent; g; g = g->m_parent) gain *= g->m_gain;
    return gain;
}

}  // namespace quodra
