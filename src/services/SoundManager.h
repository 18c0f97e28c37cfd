// The one place through which the game plays sound. Each sound of the list gets its own
// voices, created once when the scene starts the service (on a child object named as the
// sound id) and routed into a group of the "Mixer" resource; callers play, stop, pause and
// resume sounds by id, and set, reset and read the volume (0-1) of whole groups such as
// "Music" and "Effects". Reached through SoundManager::Instance().
//
// Group volumes map linearly onto decibels: 0 is -80 dB (silence), 0.5 is -40 dB, 1 is
// 0 dB, and above 1 is gain. A group is driven through the mixer's exposed parameter
// "Volume" + group id.
//
// Playing never cuts a sound off: when all of a sound's voices are playing, PlaySound
// returns null. It allocates nothing. Main thread only.
//
// The clips decode after the list is read (SoundAsset): a looping sound played before its
// clip is ready waits on its voice and starts once it is (stop, pause and volume meanwhile
// apply); an effect played before then is skipped with an info line naming it.
#pragma once

#include "frame/IdList.h"
#include "base/ISoundGroupVolume.h"
#include "base/SingletonMB.h"
#include "platform/core/Ref.h"
#include "services/SoundAsset.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class AudioVoice;
class GameObject;
class Mixer;
class MixerGroup;

class SoundManager : public SingletonMB<SoundManager>, public ISoundGroupVolume {
public:
    static constexpr std::string_view c_volumeParameterString = "Volume{0}";
    static constexpr float c_volumeMinValue = -80.0f;  // decibels at volume 0
    // Seconds after start-up at which the saved sound switch is applied.
    static constexpr double c_syncDelay = 0.15;

    // Configuration: the sounds, set before the scene starts the service.
    std::vector<SoundAsset> m_soundList;

    // PlaySound(id, 1, 1).
    AudioVoice* PlaySound(std::string_view id);
    // Plays the sound on its first voice that is not playing (a paused one counts as
    // free and is taken over), at the sound's volume times volume (0-1) and at pitch.
    // Null, doing nothing, while sound is off or when every voice is busy; null after
    // warnings when the id is unknown; null after an info line for an effect whose clip is
    // still decoding. The voice is valid for this frame.
    AudioVoice* PlaySound(std::string_view id, float volume, float pitch);
    // Stops the sound's playing voices; paused ones stay paused.
    void StopSound(std::string_view id);
    // Whether a voice of the sound is playing now.
    bool IsPlaying(std::string_view id) const;
    // Pauses the sound's playing voices and remembers them for ResumeSound.
    void PauseSound(std::string_view id);
    // Plays again the sound's voices that PauseSound paused and that are not playing.
    void ResumeSound(std::string_view id);
    // PauseSound / ResumeSound for every sound of the list that feeds the group, in list order.
    void PauseGroup(std::string_view groupId);
    void ResumeGroup(std::string_view groupId);

    // Group volume 0-1 (see above). An unknown group logs an error; reading one gives 1.
    void SetGroupVolume(std::string_view groupId, float volume) override;
    void ResetGroupVolume(std::string_view groupId);  // back to the mixer's stored value
    float GetGroupVolume(std::string_view groupId);
    // Null when the groups are not built yet or the id is not among them.
    std::shared_ptr<MixerGroup> GetGroupByID(std::string_view groupId) const;

    // While off, PlaySound does nothing; stop, pause, resume and volumes still work.
    void SetSoundActive(bool active);
    // Sound on or off as the save manager's sound switch says.
    void SyncWithSave();

    // Volume 0-1 to decibels and back: v x 80 - 80 and a / 80 + 1, unclamped.
    static float ConvertVolumeToAttenuation(float volume);
    static float ConvertAttenuationToVolume(float attenuation);

protected:
    void Start() override;

private:
    void BuildGroups();
    void BuildSources();
    const SoundAsset* FindAsset(std::string_view id);
    GameObject* Holder(std::string_view id) const;
    // Calls fn for each voice on the sound's holder, in the order they were added.
    template <class Fn>
    void ForEachVoice(std::string_view id, Fn&& fn) const;
    AudioVoice* GetFreeAudioSource(std::string_view id) const;
    std::string ParameterName(std::string_view groupId) const;
    void GroupNotRegistered(std::string_view groupId) const;
    Routine SyncWithSaveLater();

    std::map<std::string, Ref<GameObject>, std::less<>> m_audioSources;
    std::shared_ptr<Mixer> m_mixer;
    std::optional<std::map<std::string, std::shared_ptr<MixerGroup>, std::less<>>> m_mixerGroups;
    std::vector<Ref<AudioVoice>> m_pausedSounds;
    bool m_active = true;
    std::shared_ptr<SoundIds> m_ids;
};

}  // namespace quodra
