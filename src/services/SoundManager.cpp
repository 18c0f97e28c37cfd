/*
 * Plays sounds through voices built in advance. Start loads the id list, maps group ids to mixer
 * groups, makes one child object per configured sound with its voices on it, and schedules a read
 * of the saved sound setting. Groups come before sources because a voice takes its group while
 * being built. Playing picks an idle voice, so a request is dropped when all are busy. Stop, pause
 * and resume walk the same voices and share m_pausedSounds, which records the ones ResumeSound may
 * start.
 */
#include "services/SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "storage/SaveManager.h"

#include <algorithm>

namespace quodra {

// A straight line taking 1 to 0 dB and 0 to c_volumeMinValue. If the minimum were -80, a volume of
// 0.5 would give 0.5 * 80 - 80 = -40.
float SoundManager::ConvertVolumeToAttenuation(float volume) { return volume * -c_volumeMinValue + c_volumeMinValue; }

// The inverse: with the same -80, an attenuation of -40 gives -40 / 80 + 1 = 0.5.
float SoundManager::ConvertAttenuationToVolume(float attenuation) { return attenuation / -c_volumeMinValue + 1.0f; }

void SoundManager::Start() {
    m_ids = IdList::Load<SoundIds>();  // logs its own message when missing
    m_pausedSounds.clear();
    // Without the id list no groups, voices or save sync are set up, and FindAsset refuses every
    // id.
    if (!m_ids) return;
    BuildGroups();
    BuildSources();
    StartRoutine(SyncWithSaveLater());
}

Routine SoundManager::SyncWithSaveLater() {
    // The save manager may not have settled yet when the scene starts this service.
    co_await WaitSeconds(c_syncDelay);
    SyncWithSave();
}

void SoundManager::BuildGroups() {
    m_mixer = Mixer::Load("Mixer");
    const std::shared_ptr<SoundGroupIds> groupIds = IdList::Load<SoundGroupIds>();
    // The map exists from here on even when the mixer or the group list is missing; lookups then
    // find nothing and the voices get no group.
    m_mixerGroups.emplace();
    if (!m_mixer || !groupIds) return;
    for (const std::string& id : groupIds->Ids) {
        std::vector<std::shared_ptr<MixerGroup>> matches = m_mixer->FindMatchingGroups(id);
        // Only the first match counts. An id without one gets no entry, and is reported when its
        // volume is set, reset or read.
        if (!matches.empty()) (*m_mixerGroups)[id] = std::move(matches.front());
    }
}

void SoundManager::BuildSources() {
    std::size_t voices = 0;
    for (const SoundAsset& asset : m_soundList) {
        // Made even for a sound with no voices; such a sound is known but never finds a free
        // voice.
        GameObject* holder = GameObject::Create(asset.id, &GetTransform());
        const std::shared_ptr<MixerGroup> group = GetGroupByID(asset.soundGroup);
        for (int i = 0; i < asset.maxSources; ++i) {
            AudioVoice* voice = holder->AddComponent<AudioVoice>();
            voice->SetVolume(asset.volume);
            voice->m_playOnEnable = false;
            voice->SetLoop(asset.loop);
            voice->SetClip(asset.clip);
            if (group) voice->SetOutput(group);
        }
        m_audioSources[asset.id] = holder;
        // A negative count builds no voice in the loop above, and the max keeps it from becoming a
        // huge size_t here.
        voices += static_cast<std::size_t>(std::max(asset.maxSources, 0));
    }
    // Pausing then needs no allocation either.
    m_pausedSounds.reserve(voices);
}

GameObject* SoundManager::Holder(std::string_view id) const {
    const auto found = m_audioSources.find(id);
    return found == m_audioSources.end() ? nullptr : found->second.Get();
}

// Calls fn for each live voice on the sound's holder, in component order. An unknown id or an
// empty holder reference simply calls nothing.
template <class Fn>
void SoundManager::ForEachVoice(std::string_view id, Fn&& fn) const {
    GameObject* holder = Holder(id);
    if (!holder) return;
    for (const auto& component : holder->Components())
        if (auto* voice = dynamic_cast<AudioVoice*>(component.get()); voice && voice->IsAlive()) fn(*voice);
}

AudioVoice* SoundManager::GetFreeAudioSource(std::string_view id) const {
    AudioVoice* free = nullptr;
    ForEachVoice(id, [&free](AudioVoice& voice) {
        // The walk does not stop early, so the test on free keeps the first idle voice.
        if (!free && !voice.IsPlaying()) free = &voice;
    });
    return free;
}

// An id must be in the SoundIds list and also have an asset. The first failure is logged here and
// the second is silent, but PlaySound adds its own warning for both.
const SoundAsset* SoundManager::FindAsset(std::string_view id) {
    if (!m_ids || !m_ids->Exists(id)) {
        Log::Warning("sound id " + std::string(id) + " not found in SoundIds file");
        return nullptr;
    }
    for (const SoundAsset& asset : m_soundList)
        if (asset.id == id) return &asset;
    return nullptr;
}

AudioVoice* SoundManager::PlaySound(std::string_view id) { return PlaySound(id, 1.0f, 1.0f); }

AudioVoice* SoundManager::PlaySound(std::string_view id, float volume, float pitch) {
    if (!m_active) return nullptr;
    const SoundAsset* asset = FindAsset(id);
    if (!asset) {
        Log::Warning("SoundAsset " + std::string(id) + " not registered");
        return nullptr;
    }
    // Heard late, an effect would answer the wrong moment: it is skipped. Music waits on
    // its voice for the clip and starts once it is there.
    if (!asset->loop && asset->clip && asset->clip->IsDecoding()) {
        Log::Info("[SoundManager] " + std::string(id) + " is not decoded yet; skipped");
        return nullptr;
    }
    AudioVoice* voice = GetFreeAudioSource(id);
    if (!voice) return nullptr;
    // A reused voice carries the settings of its last play, so volume, loop and pitch are written
    // each time. The volume asked for scales the asset's own: 0.5 on an asset at 0.8 gives 0.4.
    voice->SetVolume(asset->volume * volume);
    voice->SetLoop(asset->loop);
    voice->SetPitch(pitch);
    voice->Play();
    return voice;
}

bool SoundManager::IsPlaying(std::string_view id) const {
    bool playing = false;
    ForEachVoice(id, [&playing](AudioVoice& voice) { playing = playing || voice.IsPlaying(); });
    return playing;
}

void SoundManager::StopSound(std::string_view id) {
    ForEachVoice(id, [this](AudioVoice& voice) {
        if (!voice.IsPlaying()) return;
        voice.Stop();
        // A playing voice can still be listed when PlaySound took it again after a pause. Dropping
        // it keeps a later resume from starting a sound that was stopped.
        if (auto at = std::find(m_pausedSounds.begin(), m_pausedSounds.end(), &voice); at != m_pausedSounds.end())
            m_pausedSounds.erase(at);
    });
}

void SoundManager::PauseSound(std::string_view id) {
    ForEachVoice(id, [this](AudioVoice& voice) {
        if (!voice.IsPlaying()) return;
        voice.Pause();
        // Remembered so that ResumeSound can tell paused voices from those that were merely idle.
        m_pausedSounds.emplace_back(&voice);
    });
}

void SoundManager::ResumeSound(std::string_view id) {
    ForEachVoice(id, [this](AudioVoice& voice) {
        if (voice.IsPlaying()) return;
        const auto at = std::find(m_pausedSounds.begin(), m_pausedSounds.end(), &voice);
        if (at == m_pausedSounds.end()) return;
        // Still paused: play on from there. Ended or stopped since: from the start.
        if (voice.IsPaused())
            voice.Resume();
        else
            voice.Play();
        m_pausedSounds.erase(at);
    });
}

void SoundManager::PauseGroup(std::string_view groupId) {
    // Goes by the group text of the assets, not by the mixer, so it also covers a group the mixer
    // does not have.
    for (const SoundAsset& asset : m_soundList)
        if (asset.soundGroup == groupId) PauseSound(asset.id);
}

void SoundManager::ResumeGroup(std::string_view groupId) {
    for (const SoundAsset& asset : m_soundList)
        if (asset.soundGroup == groupId) ResumeSound(asset.id);
}

std::shared_ptr<MixerGroup> SoundManager::GetGroupByID(std::string_view groupId) const {
    if (!m_mixerGroups) return nullptr;
    const auto found = m_mixerGroups->find(groupId);
    return found == m_mixerGroups->end() ? nullptr : found->second;
}

std::string SoundManager::ParameterName(std::string_view groupId) const {
    std::string name(c_volumeParameterString);
    // Replaces only the first {0}: a pattern such as {0}Volume would give MusicVolume for the
    // group Music. A pattern without the mark gives every group the same name.
    if (const std::size_t at = name.find("{0}"); at != std::string::npos) name.replace(at, 3, groupId);
    return name;
}

void SoundManager::GroupNotRegistered(std::string_view groupId) const {
    Log::Error("AudioMixerGroup " + std::string(groupId) + " is not registered");
}

void SoundManager::SetGroupVolume(std::string_view groupId, float volume) {
    const std::shared_ptr<MixerGroup> group = GetGroupByID(groupId);
    if (!group) return GroupNotRegistered(groupId);
    group->GetMixer().SetFloat(ParameterName(groupId), ConvertVolumeToAttenuation(volume));
}

void SoundManager::ResetGroupVolume(std::string_view groupId) {
    const std::shared_ptr<MixerGroup> group = GetGroupByID(groupId);
    if (!group) return GroupNotRegistered(groupId);
    group->GetMixer().ClearFloat(ParameterName(groupId));
}

float SoundManager::GetGroupVolume(std::string_view groupId) {
    const std::shared_ptr<MixerGroup> group = GetGroupByID(groupId);
    if (!group) {
        GroupNotRegistered(groupId);
        // Matches what a parameter at 0 dB converts to, so an unregistered group reads as full
        // volume.
        return 1.0f;
    }
    // A parameter the mixer does not expose reads as 0 dB.
    float attenuation = 0.0f;
    group->GetMixer().GetFloat(ParameterName(groupId), attenuation);
    return ConvertAttenuationToVolume(attenuation);
}

// Decides only whether later PlaySound calls start anything; voices already sounding are not
// touched.
void SoundManager::SetSoundActive(bool active) { m_active = active; }

void SoundManager::SyncWithSave() {
    // Copies the setting once, so a later change in the save takes effect here only through
    // another call or SetSoundActive.
    if (SaveManager* save = SaveManager::Instance()) {
        m_active = save->GetSoundEnabled();
        return;
    }
    Log::Warning(std::string("[SoundManager] No SaveManager in the loaded scenes: sound stays ") +
                 (m_active ? "on" : "off"));
}

}  // namespace quodra
