/*
 * Runs the sound service in a small scene and checks how it plays, stops, pauses and groups
 * sounds, how volumes reach the mixer and how sound lists are read. The fixture writes id lists
 * and a mixer to a temporary folder; a test fills the sound list after adding the component, and
 * the first frame builds voices and groups from them. Further frames move playback along and bring
 * the delayed read of the saved sound switch, so the number of steps matters. The last tests parse
 * lists of their own and the shipped one.
 */
#include "services/SoundManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/DecodeHold.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerGroup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "storage/PrefsScope.h"
#include "storage/SaveManager.h"
#include "storage/Settings.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

// The last id is listed here but gets no sound in StartManager, which separates an id that is
// unknown from one that merely has no sound registered.
constexpr const char* kSoundIds =
    R"({"Ids": ["fx_click", "fx_chip", "music_home", "music_game", "fx_loose", "fx_listed_only"]})";
constexpr const char* kGroupIds = R"({"Ids": ["Music", "Effects", "Voices"]})";
// Effects rests at -6 dB, not at 0, so a reset to the stored level can be told from a reset to
// full volume.
constexpr const char* kMixer = R"({"master": {"name": "Master", "groups": [
    {"name": "Music", "exposedVolume": "VolumeMusic"},
    {"name": "Effects", "volume": -6, "exposedVolume": "VolumeEffects"},
    {"name": "Voices", "exposedVolume": "VolumeVoices"}]}})";

// Half a second of a quiet tone, made in memory: no device needed.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds = 0.5) {
    // A clip made from samples is ready at once, so tests using it need not wait for decoding.
    return AudioClip::FromSamples(name, AudioFixtures::Tone(440.0, seconds, 0.25f, 48000, 2));
}

SoundAsset Asset(std::string id, std::string group, int voices, float volume = 1.0f, bool loop = false) {
    SoundAsset asset;
    asset.id = std::move(id);
    // Named from the asset's own id, because the parameter was moved from on the line before.
    asset.clip = Clip(asset.id);
    asset.soundGroup = std::move(group);
    asset.maxSources = voices;
    asset.volume = volume;
    asset.loop = loop;
    return asset;
}

// The service in a scene of its own, over resources written for each test.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        // Starts without an audio device, whatever an earlier test left open.
        AudioDevice::Close();
        // These files are read when the scene starts the service, so a test can still replace or
        // remove one before that.
        dir.Write("SoundIds.json", kSoundIds);
        dir.Write("SoundGroupIds.json", kGroupIds);
        dir.Write("Mixer.json", kMixer);
    }

    // Adds the service with the usual list and lets the scene start it.
    SoundManager* StartManager() {
        SoundManager* manager = GameObject::Create("Sound")->AddComponent<SoundManager>();
        // The list has to be filled between adding the component and the first step, because that
        // step creates the voices from it. Only fx_click has two voices; the others have one,
        // which makes it easy to use them all up.
        manager->m_soundList = {Asset("fx_click", "Effects", 2, 0.8f), Asset("fx_chip", "Effects", 1),
                                Asset("music_home", "Music", 1, 0.6f, true), Asset("music_game", "Music", 1),
                                Asset("fx_loose", "", 1)};
        runtime.Step();
        return manager;
    }

    float Parameter(SoundManager& manager, const std::string& name) {
        // No parameter in these tests has this value, so a read that left it untouched cannot pass
        // for a real volume.
        float value = 12345.0f;
        // The Music group is just the way to the mixer; the parameters of the other groups are
        // read through it as well, so Music has to be registered.
        EXPECT_TRUE(manager.GetGroupByID("Music")->GetMixer().GetFloat(name, value)) << name;
        return value;
    }

    // The folder comes first because the runtime is built from its path.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
};

TEST_F(SoundManagerTest, EachSoundGetsAHolderNamedAfterItWithItsVoicesSetUp) {
    SoundManager* manager = StartManager();
    Transform& root = manager->GetTransform();
    // One holder for each listed sound, in list order. The indexes 0, 2 and 4 below rely on that
    // order.
    ASSERT_EQ(root.Children().size(), 5u);
    GameObject& click = root.Children()[0]->GetGameObject();
    EXPECT_EQ(click.Name(), "fx_click");
    const std::vector<AudioVoice*> voices = click.GetComponents<AudioVoice>();
    ASSERT_EQ(voices.size(), 2u);
    for (AudioVoice* voice : voices) {
        EXPECT_FLOAT_EQ(voice->Volume(), 0.8f);
        EXPECT_FALSE(voice->Loop());
        EXPECT_FALSE(voice->m_playOnEnable);
        EXPECT_FALSE(voice->IsPlaying());
        EXPECT_EQ(voice->Clip(), manager->m_soundList[0].clip);
        EXPECT_EQ(voice->Output(), manager->GetGroupByID("Effects"));
    }
    GameObject& music = root.Children()[2]->GetGameObject();
    EXPECT_EQ(music.Name(), "music_home");
    EXPECT_TRUE(music.GetComponent<AudioVoice>()->Loop());
    EXPECT_EQ(music.GetComponent<AudioVoice>()->Output()->Path(), "Master/Music");
    // A sound without a group bypasses the groups.
    EXPECT_EQ(root.Children()[4]->GetGameObject().GetComponent<AudioVoice>()->Output(), nullptr);
}

TEST_F(SoundManagerTest, ASoundPlaysOnAFreeVoiceAtItsVolumeTimesTheGivenOneAndAtThePitch) {
    SoundManager* manager = StartManager();
    AudioVoice* voice = manager->PlaySound("fx_click", 0.5f, 2.0f);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsPlaying());
    // The asset's 0.8 times the given 0.5.
    EXPECT_FLOAT_EQ(voice->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(voice->Pitch(), 2.0f);
    // The Effects fader is at -6 dB in this mixer.
    EXPECT_NEAR(voice->EffectiveGain(), 0.4 * std::pow(10.0, -6.0 / 20.0), 1e-6);
    AudioVoice* other = manager->PlaySound("fx_click");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, voice);
    // The factors of the first call belong to that call: without arguments the sound plays at the
    // asset's 0.8 and at pitch 1.
    EXPECT_FLOAT_EQ(other->Volume(), 0.8f);
    EXPECT_FLOAT_EQ(other->Pitch(), 1.0f);
}

TEST_F(SoundManagerTest, WhenEveryVoiceIsBusyPlayingReturnsNoneAndSaysNothing) {
    SoundManager* manager = StartManager();
    LogCapture log;
    AudioVoice* first = manager->PlaySound("fx_click");
    AudioVoice* second = manager->PlaySound("fx_click");
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // With both voices taken the call gives up: it neither cuts off a running copy nor logs, so
    // callers have to expect null.
    EXPECT_EQ(manager->PlaySound("fx_click"), nullptr);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_TRUE(log.Entries().empty());
    // Once a copy has played out its voice is free again.
    runtime.Step(40);
    // 40 frames of 1/60 s are about 0.67 s, longer than the clip's 0.5 s.
    EXPECT_NE(manager->PlaySound("fx_click"), nullptr);
}

TEST_F(SoundManagerTest, AnUnknownIdLogsWhyAndPlaysNothing) {
    SoundManager* manager = StartManager();
    struct Case {
        const char* id;
        std::vector<std::string> warnings;
    };
    // An id missing from the id list gives two warnings, one from each lookup; a listed id without
    // a sound gives the second alone. The upper-case id shows that ids are case-sensitive.
    const Case cases[] = {
        {"fx_nowhere", {"sound id fx_nowhere not found in SoundIds file", "SoundAsset fx_nowhere not registered"}},
        {"FX_CLICK", {"sound id FX_CLICK not found in SoundIds file", "SoundAsset FX_CLICK not registered"}},
        {"fx_listed_only", {"SoundAsset fx_listed_only not registered"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(manager->PlaySound(c.id), nullptr) << c.id;
        EXPECT_EQ(log.Messages(LogLevel::Warning), c.warnings) << c.id;
        // Counts entries of all levels, so an extra info or error line would fail as well.
        EXPECT_EQ(log.Entries().size(), c.warnings.size()) << c.id;
        // Stop, pause and resume of such an id do nothing.
        manager->StopSound(c.id);
        manager->PauseSound(c.id);
        manager->ResumeSound(c.id);
        EXPECT_EQ(log.Entries().size(), c.warnings.size()) << c.id;
    }
}

TEST_F(SoundManagerTest, PlayingAgainTakesOverAPausedVoiceWhichStopThenForgets) {
    SoundManager* manager = StartManager();
    AudioVoice* voice = manager->PlaySound("fx_chip");
    ASSERT_NE(voice, nullptr);
    manager->PauseSound("fx_chip");
    EXPECT_TRUE(voice->IsPaused());
    // fx_chip has a single voice, so getting it back shows that a paused voice counts as free.
    EXPECT_EQ(manager->PlaySound("fx_chip"), voice);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(voice->Time(), 0.0);  // taken over from the start
    // Here the voice is playing when Stop reaches it, and Stop also takes it off the manager's
    // paused list. The resume that follows therefore finds nothing to start.
    manager->StopSound("fx_chip");
    EXPECT_FALSE(voice->IsPlaying());
    manager->ResumeSound("fx_chip");
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->IsPaused());
}

TEST_F(SoundManagerTest, StopLeavesAPausedSoundPausedAndResumeThenPlaysItOn) {
    SoundManager* manager = StartManager();
    AudioVoice* voice = manager->PlaySound("fx_chip");
    runtime.Step(6);
    manager->PauseSound("fx_chip");
    // Playback has to have moved on from zero first, or a resume could not be told from a restart.
    const double pausedAt = voice->Time();
    EXPECT_GT(pausedAt, 0.0);
    // Stop passes over a voice that is paused: it neither rewinds it nor takes it off the paused
    // list.
    manager->StopSound("fx_chip");
    EXPECT_TRUE(voice->IsPaused());
    runtime.Step(6);
    // It plays on through its fade out, then holds there.
    const double heldAt = voice->Time();
    // Pausing is not instant: the position still advances by the length of the fade, FadeFrames /
    // SampleRate seconds, and then stands still.
    EXPECT_NEAR(heldAt - pausedAt, static_cast<double>(AudioEngine::FadeFrames) / AudioEngine::SampleRate, 1e-9);
    runtime.Step(6);
    EXPECT_EQ(voice->Time(), heldAt);
    manager->ResumeSound("fx_chip");
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(voice->Time(), heldAt);
    // Resumed once: it has left the list.
    manager->PauseSound("fx_chip");
    manager->ResumeSound("fx_chip");
    manager->ResumeSound("fx_chip");
    EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(SoundManagerTest, AVoicePausedBySomeoneElseIsNotResumed) {
    SoundManager* manager = StartManager();
    AudioVoice* voice = manager->PlaySound("fx_chip");
    // Paused on the voice itself, so the manager has no record of it. Resume goes by the manager's
    // own list and not by the state of the voices.
    voice->Pause();
    manager->ResumeSound("fx_chip");
    EXPECT_TRUE(voice->IsPaused());
}

TEST_F(SoundManagerTest, AVoiceThatEndedWhilePausedByTheManagerStartsAgainOnResume) {
    SoundManager* manager = StartManager();
    AudioVoice* voice = manager->PlaySound("fx_chip");
    manager->PauseSound("fx_chip");
    manager->PlaySound("fx_chip");  // taken over, still in the paused list
    runtime.Step(40);               // and played out
    ASSERT_FALSE(voice->IsPlaying());
    // The entry made by the pause outlived the takeover, and resume starts what is on the list,
    // even a voice that has already played to its end.
    manager->ResumeSound("fx_chip");
    EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(SoundManagerTest, GroupsPauseAndResumeOnlyTheirOwnSounds) {
    SoundManager* manager = StartManager();
    AudioVoice* click = manager->PlaySound("fx_click");
    AudioVoice* chip = manager->PlaySound("fx_chip");
    AudioVoice* music = manager->PlaySound("music_home");
    manager->PauseGroup("Effects");
    EXPECT_TRUE(click->IsPaused());
    EXPECT_TRUE(chip->IsPaused());
    EXPECT_TRUE(music->IsPlaying());
    // Resuming a group that was not paused must not wake the voices of another one.
    manager->ResumeGroup("Music");
    EXPECT_TRUE(click->IsPaused());
    manager->ResumeGroup("Effects");
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_TRUE(chip->IsPlaying());
}

TEST_F(SoundManagerTest, VolumesMapLinearlyOntoDecibelsBothWays) {
    struct Case {
        float volume;
        float decibels;
    };
    // The rule is decibels = (volume - 1) * 80, so 0.25 gives -0.75 * 80 = -60. Nothing is
    // clamped: 1.25 gives 20 and -0.5 gives -120, and both convert back.
    const Case cases[] = {{0.0f, -80.0f}, {0.25f, -60.0f}, {0.5f, -40.0f},
                          {1.0f, 0.0f},   {1.25f, 20.0f},  {-0.5f, -120.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SoundManager::ConvertVolumeToAttenuation(c.volume), c.decibels) << c.volume;
        EXPECT_FLOAT_EQ(SoundManager::ConvertAttenuationToVolume(c.decibels), c.volume) << c.decibels;
    }
}

TEST_F(SoundManagerTest, AGroupVolumeIsWrittenIntoItsExposedParameterAndReadBack) {
    SoundManager* manager = StartManager();
    manager->SetGroupVolume("Music", 0.5f);
    EXPECT_FLOAT_EQ(Parameter(*manager, "VolumeMusic"), -40.0f);
    EXPECT_FLOAT_EQ(manager->GetGroupVolume("Music"), 0.5f);
    EXPECT_FLOAT_EQ(Parameter(*manager, "VolumeEffects"), -6.0f);  // untouched
    manager->SetGroupVolume("Effects", 0.0f);
    EXPECT_FLOAT_EQ(Parameter(*manager, "VolumeEffects"), -80.0f);
    // A playing voice follows at once.
    AudioVoice* click = manager->PlaySound("fx_click");
    // -80 dB counts as complete silence. The usual formula would give 10^(-80 / 20) = 0.0001
    // instead of the exact 0 expected here.
    EXPECT_EQ(click->EffectiveGain(), 0.0f);
    manager->SetGroupVolume("Effects", 0.5f);
    // Half volume is -40 dB, a factor of 10^(-40 / 20) = 0.01, on top of the asset's 0.8.
    EXPECT_NEAR(click->EffectiveGain(), 0.8 * 0.01, 1e-7);
    // Reset goes back to the mixer's stored -6 dB.
    manager->ResetGroupVolume("Effects");
    EXPECT_FLOAT_EQ(Parameter(*manager, "VolumeEffects"), -6.0f);
    // Reads back as 1 - 6 / 80 = 0.925, the stored level converted to a volume.
    EXPECT_FLOAT_EQ(manager->GetGroupVolume("Effects"), 1.0f - 6.0f / 80.0f);
}

TEST_F(SoundManagerTest, AGroupThatIsNotRegisteredLogsAnErrorAndReadsAsOne) {
    SoundManager* manager = StartManager();
    LogCapture log;
    EXPECT_EQ(manager->GetGroupVolume("Ambience"), 1.0f);
    manager->SetGroupVolume("Ambience", 0.0f);
    // Lower case on purpose: group ids are case-sensitive too.
    manager->ResetGroupVolume("music");
    // A plain lookup returns null without a log line, so four calls leave three errors.
    EXPECT_EQ(manager->GetGroupByID("Ambience"), nullptr);
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "AudioMixerGroup Ambience is not registered"},
                                                    {LogLevel::Error, "AudioMixerGroup Ambience is not registered"},
                                                    {LogLevel::Error, "AudioMixerGroup music is not registered"}}));
}

TEST_F(SoundManagerTest, AGroupWhoseVolumeIsNotExposedReadsAsZeroDecibels) {
    // Overwrites the fixture's mixer before the service starts. Music has a fader here but no
    // exposed parameter, and Voices is left out although the group id list names it.
    dir.Write("Mixer.json", R"({"master": {"name": "Master", "groups": [
        {"name": "Music", "volume": -20}, {"name": "Effects", "exposedVolume": "VolumeEffects"}]}})");
    SoundManager* manager = StartManager();
    LogCapture log;
    // Reads 1, which stands for 0 dB, and not the fader's -20 dB: group volumes go through the
    // exposed parameter, and there is none.
    EXPECT_EQ(manager->GetGroupVolume("Music"), 1.0f);
    manager->SetGroupVolume("Music", 0.0f);
    // Without a parameter to write to, setting the volume has no effect and logs nothing.
    EXPECT_FLOAT_EQ(manager->GetGroupByID("Music")->Volume(), -20.0f);
    EXPECT_TRUE(log.Entries().empty());
    // "Voices" has no group in this mixer.
    EXPECT_EQ(manager->GetGroupByID("Voices"), nullptr);
}

TEST_F(SoundManagerTest, WithSoundOffNothingNewPlaysButEverythingElseStillWorks) {
    SoundManager* manager = StartManager();
    // Started before the switch goes off, to show that the switch does not touch sounds already
    // playing.
    AudioVoice* music = manager->PlaySound("music_home");
    manager->SetSoundActive(false);
    LogCapture log;
    EXPECT_EQ(manager->PlaySound("fx_click"), nullptr);
    EXPECT_EQ(manager->PlaySound("fx_click", 1.0f, 1.0f), nullptr);
    // The switch is tested before the id is looked up, so even an unknown id gives no warning.
    EXPECT_EQ(manager->PlaySound("fx_nowhere"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    manager->PauseSound("music_home");
    EXPECT_TRUE(music->IsPaused());
    manager->ResumeSound("music_home");
    EXPECT_TRUE(music->IsPlaying());
    manager->SetGroupVolume("Music", 0.25f);
    EXPECT_FLOAT_EQ(manager->GetGroupVolume("Music"), 0.25f);
    manager->StopSound("music_home");
    EXPECT_FALSE(music->IsPlaying());
    manager->SetSoundActive(true);
    EXPECT_NE(manager->PlaySound("fx_click"), nullptr);
}

TEST_F(SoundManagerTest, TheSavedSoundSwitchAppliesAFractionOfASecondAfterStartUp) {
    testing::PrefsScope prefs;
    PlayerPrefs::SetInt("SoundEnabled", 0);
    GameObject::Create("Save")->AddComponent<SaveManager>();
    SoundManager* manager = StartManager();  // one frame: started at 1/60 s
    runtime.Step(7);                         // 0.117 s after start
    AudioVoice* early = manager->PlaySound("music_home");
    // The saved 0 has not been read yet, so the sound still starts. The two steps bracket the
    // delay: it ends later than 7 frames and no later than 10 frames after start.
    ASSERT_NE(early, nullptr);
    runtime.Step(3);  // 0.167 s after start
    EXPECT_EQ(manager->PlaySound("fx_click"), nullptr);
    EXPECT_TRUE(early->IsPlaying());  // what already plays goes on

    PlayerPrefs::SetInt("SoundEnabled", 1);
    // Applies the saved value at once, without the delay used at start-up.
    manager->SyncWithSave();
    EXPECT_NE(manager->PlaySound("fx_click"), nullptr);
}

TEST_F(SoundManagerTest, WithoutASaveManagerTheSwitchStaysAsItWasWithAWarning) {
    SoundManager* manager = StartManager();
    LogCapture log;
    // 12 frames are 0.2 s, enough for the delayed read of the switch to have happened.
    runtime.Step(12);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[SoundManager] No SaveManager in the loaded scenes: sound stays on"});
    EXPECT_NE(manager->PlaySound("fx_click"), nullptr);
}

TEST_F(SoundManagerTest, WithoutTheSoundIdsListTheManagerStaysEmpty) {
    // Removed before the service starts, which is when the list is looked for.
    std::filesystem::remove(dir.Path() / "SoundIds.json");
    LogCapture log;
    SoundManager* manager = StartManager();
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Error, "SoundIds file not found in resources folder"}}));
    EXPECT_TRUE(manager->GetTransform().Children().empty());
    // The groups are not built either, although the mixer and the group list are still in place:
    // the missing id list ends the whole set-up.
    EXPECT_EQ(manager->GetGroupByID("Music"), nullptr);
    log.Clear();
    EXPECT_EQ(manager->PlaySound("fx_click"), nullptr);
    // With no id list even a usual id counts as not found, so both warnings appear.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"sound id fx_click not found in SoundIds file",
                                        "SoundAsset fx_click not registered"}));
    // No sync was scheduled: nothing more is said.
    log.Clear();
    // 30 frames are 0.5 s. A scheduled read of the sound switch would by now have warned that
    // there is no SaveManager.
    runtime.Step(30);
    EXPECT_TRUE(log.Entries().empty());
}

// Without the mixer or the group list: voices without a group, and nothing said until a
// group is asked for.
void ExpectNoGroups(testing::TestRuntime& runtime) {
    LogCapture log;
    // Builds the service here instead of through StartManager. The caller has to remove its file
    // first, since the step below reads the resources.
    SoundManager* manager = GameObject::Create("Sound")->AddComponent<SoundManager>();
    manager->m_soundList = {Asset("fx_click", "Effects", 1)};
    runtime.Step();
    EXPECT_TRUE(log.Entries().empty());
    AudioVoice* voice = manager->PlaySound("fx_click");
    ASSERT_NE(voice, nullptr);
    // The asset asks for Effects, but the voice plays on without a group; the missing group is
    // reported once its volume is asked for.
    EXPECT_EQ(voice->Output(), nullptr);
    EXPECT_EQ(manager->GetGroupVolume("Effects"), 1.0f);
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{"AudioMixerGroup Effects is not registered"});
}

TEST_F(SoundManagerTest, WithoutTheMixerVoicesHaveNoGroupAndNothingIsSaid) {
    std::filesystem::remove(dir.Path() / "Mixer.json");
    ExpectNoGroups(runtime);
}

TEST_F(SoundManagerTest, WithoutTheGroupListVoicesHaveNoGroupAndNothingIsSaid) {
    std::filesystem::remove(dir.Path() / "SoundGroupIds.json");
    ExpectNoGroups(runtime);
}

TEST_F(SoundManagerTest, BeforeTheSceneStartsItTheGroupsAreNotBuilt) {
    SoundManager* manager = GameObject::Create("Sound")->AddComponent<SoundManager>();
    EXPECT_EQ(manager->GetGroupByID("Music"), nullptr);
    runtime.Step();
    EXPECT_NE(manager->GetGroupByID("Music"), nullptr);
}

// The game's settings switch the Music and Effects groups through the service.
TEST_F(SoundManagerTest, TheSettingsSwitchesSetTheMusicAndEffectsGroups) {
    testing::PrefsScope prefs;
    SoundManager* manager = StartManager();
    // Moves Effects away from full volume, so the 1 expected below can only come from Initialize.
    manager->SetGroupVolume("Effects", 0.5f);
    Settings::Initialize();
    EXPECT_EQ(manager->GetGroupVolume("Music"), 1.0f);
    EXPECT_EQ(manager->GetGroupVolume("Effects"), 1.0f);
    // Set to a value the settings do not use, to show that the switches leave Voices alone.
    manager->SetGroupVolume("Voices", 0.75f);
    Settings::SetMusic(false);
    EXPECT_EQ(manager->GetGroupVolume("Music"), 0.0f);
    EXPECT_EQ(manager->GetGroupVolume("Effects"), 1.0f);
    EXPECT_EQ(manager->GetGroupVolume("Voices"), 0.75f);
    Settings::SetSound(false);
    EXPECT_EQ(manager->GetGroupVolume("Effects"), 0.0f);
    // Music stays off: one switch must not bring the other group back.
    EXPECT_EQ(manager->GetGroupVolume("Music"), 0.0f);
}

// The clips of a list decode after it is read: an effect played before its clip is ready
// is skipped with a line naming it; music waits on its voice, which stop, pause, resume
// and volume act on meanwhile, and starts in the frame after its clip is there.
TEST_F(SoundManagerTest, BeforeTheClipsAreDecodedMusicWaitsForItsClipAndAnEffectIsSkipped) {
    std::filesystem::create_directories(dir.Path() / "audio");
    // A real file is needed here, because clips made from samples are ready at once and would
    // leave nothing to wait for.
    ASSERT_TRUE(AudioFixtures::WriteOggVorbis(dir.Path() / "audio" / "tone.ogg",
                                              AudioFixtures::Tone(440.0, 0.3, 0.25f, 48000, 2), 48000, 2));
    SoundManager* manager = GameObject::Create("Sound")->AddComponent<SoundManager>();
    AudioVoice* home = nullptr;
    AudioVoice* game = nullptr;
    {
        // Keeps clips from being decoded until the end of this block, so the state in between can
        // be tested without depending on timing.
        testing::DecodeHold hold;
        manager->m_soundList = SoundAsset::ParseList(R"({"sounds": [
            {"id": "fx_click", "clip": "audio/tone.ogg", "soundGroup": "Effects", "maxSources": 2},
            {"id": "music_home", "clip": "audio/tone.ogg", "soundGroup": "Music", "volume": 0.8, "loop": true},
            {"id": "music_game", "clip": "audio/tone.ogg", "soundGroup": "Music", "loop": true}]})",
                                                     dir.Path(), "SoundList.json");
        runtime.Step();
        LogCapture log;
        EXPECT_EQ(manager->PlaySound("fx_click"), nullptr);
        EXPECT_EQ(log.Entries(),
                  (std::vector<LogEntry>{{LogLevel::Info, "[SoundManager] fx_click is not decoded yet; skipped"}}));
        home = manager->PlaySound("music_home", 0.5f, 1.0f);
        game = manager->PlaySound("music_game");
        ASSERT_NE(home, nullptr);
        ASSERT_NE(game, nullptr);
        // A voice that waits for its clip already counts as playing, so pause, resume and stop
        // treat it like one that can be heard.
        EXPECT_TRUE(home->IsPlaying());
        EXPECT_TRUE(home->WaitsForClip());
        manager->PauseSound("music_home");
        EXPECT_TRUE(home->IsPaused());
        manager->ResumeSound("music_home");
        EXPECT_TRUE(home->IsPlaying());
        // Ends the wait as well: this voice must not start later, when its clip arrives.
        manager->StopSound("music_game");
        runtime.Step(5);
        // Five frames pass, but without a clip the position must not run ahead, or the music would
        // start in the middle.
        EXPECT_EQ(home->Time(), 0.0);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    AudioClip::WaitUntilDecoded();
    runtime.Step();
    EXPECT_FALSE(home->WaitsForClip());
    EXPECT_TRUE(home->IsPlaying());
    // One frame after the clip is there the position is one frame long, to within a sample, so the
    // music began at its start.
    EXPECT_NEAR(home->Time(), 1.0 / 60.0, 1.0 / 48000.0);
    // 0.8 from the list times the 0.5 given while the clip was still missing.
    EXPECT_FLOAT_EQ(home->Volume(), 0.4f);
    EXPECT_FALSE(game->IsPlaying());  // stopped while it waited
    AudioVoice* click = manager->PlaySound("fx_click");
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->IsPlaying());
}

// The game screen's cross-fade: both music loops streamed (from one clip, each voice with
// a stream of its own) and heard at once, one fading out as the other fades in, then the
// group turned down. Every block, once its slide is done, is the sum of the two loops at
// their volumes, each from its own place.
TEST_F(SoundManagerTest, TheMusicCrossFadesBetweenTwoStreamedLoopsEachFadingOnItsOwn) {
    const auto file = dir.Path() / "loop.ogg";
    // Slightly longer than the length from which clips are streamed, so the first Load below gives
    // a stream.
    ASSERT_TRUE(AudioFixtures::WriteOggVorbis(
        file, AudioFixtures::Tone(220.0, AudioClip::StreamAfterSeconds + 0.3, 0.4f, 48000, 2), 48000, 2));
    const std::shared_ptr<AudioClip> loop = AudioClip::Load(file, {.streamIfLong = true});
    // The same file held whole in memory. It gives the expected samples against which the streamed
    // output is compared.
    const std::shared_ptr<AudioClip> whole = AudioClip::Load(file);
    ASSERT_TRUE(loop && loop->Streamed() && whole);
    const AudioClip::SampleBuffer& samples = *whole->Samples();
    // Gives the sample of the loop at a running frame count. The samples are interleaved in pairs,
    // so size / 2 is the number of frames, and the remainder wraps the count round to the loop's
    // start.
    auto at = [&samples](std::size_t frame, std::size_t channel) {
        return AudioClip::ToFloat(samples[(frame % (samples.size() / 2)) * 2 + channel]);
    };
    SoundManager* manager = GameObject::Create("Sound")->AddComponent<SoundManager>();
    manager->m_soundList = {Asset("music_home", "Music", 1, 1.0f, true), Asset("music_game", "Music", 1, 1.0f, true)};
    // Replaces the short tones made by Asset before the scene starts. Both sounds share one clip
    // on purpose, so each voice has to keep a place of its own in it.
    manager->m_soundList[0].clip = loop;
    manager->m_soundList[1].clip = loop;
    runtime.Step();
    // At 48000 frames a second, 800 frames are 1/60 s.
    constexpr std::size_t kBlock = 800;
    constexpr std::size_t kFade = AudioEngine::FadeFrames;
    std::vector<float> out(kBlock * 2);
    // Produces one block by hand. The streams are filled before rendering, so the block has its
    // samples without relying on another thread, and the buffer is cleared so that nothing of the
    // last block remains.
    auto mix = [&out] {
        std::fill(out.begin(), out.end(), 0.0f);
        AudioEngine::Get().FillStreams(static_cast<int>(kBlock));
        AudioEngine::Get().Render(out.data(), static_cast<int>(kBlock));
    };
    AudioVoice* home = manager->PlaySound("music_home");
    ASSERT_NE(home, nullptr);
    // Lets the first loop run 25 * 800 = 20000 frames ahead, so the two voices read from different
    // places. If they shared a position, the sums below would not match.
    for (int i = 0; i < 25; ++i) mix();
    std::size_t homeAt = 25 * kBlock;
    // Starts at volume 0: it cannot be heard yet, but its position advances from here on.
    AudioVoice* game = manager->PlaySound("music_game", 0.0f, 1.0f);
    ASSERT_NE(game, nullptr);
    std::size_t gameAt = 0;
    // Takes both positions by reference, so it compares with wherever the loops stand at the call.
    // The first kFade frames are skipped because a changed volume slides to its new value there.
    auto expectBlock = [&](float homeGain, float gameGain) {
        for (std::size_t i = kFade; i < kBlock; ++i)
            for (std::size_t c = 0; c < 2; ++c)
                ASSERT_NEAR(out[2 * i + c], at(homeAt + i, c) * homeGain + at(gameAt + i, c) * gameGain, 1e-6)
                    << "frame " << i;
    };
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE(step);
        // Runs from 1/12 to 1, so the volumes sum to 1 and the last step leaves the old loop
        // silent.
        const float t = static_cast<float>(step) / kSteps;
        home->SetVolume(1.0f - t);
        game->SetVolume(t);
        mix();
        expectBlock(1.0f - t, t);
        // The positions advance after the comparison, which needs the frame at which the block
        // began.
        homeAt += kBlock;
        gameAt += kBlock;
    }
    // The loop is already at volume 0, so stopping it must not change what is heard.
    manager->StopSound("music_home");
    EXPECT_FALSE(home->IsPlaying());
    mix();
    expectBlock(0.0f, 1.0f);
    gameAt += kBlock;
    manager->SetGroupVolume("Music", 0.5f);  // -40 dB
    mix();
    // -40 dB is a factor of 0.01, applied to the voice at full volume.
    expectBlock(0.0f, 0.01f);
    // The last block has been mixed but not yet added to gameAt, hence the extra kBlock: 14 blocks
    // in all, 11200 frames or about 0.233 s.
    EXPECT_NEAR(game->Time(), static_cast<double>(gameAt + kBlock) / 48000.0, 1e-9);
    // Stopping rewinds, unlike pausing, which holds the position.
    EXPECT_EQ(home->Time(), 0.0);
}

// --- the sound list resource ---

class SoundListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
        std::filesystem::create_directories(dir.Path() / "audio");
        ASSERT_TRUE(AudioFixtures::WriteWav(dir.Path() / "audio" / "tone.wav",
                                            AudioFixtures::Tone(440.0, 0.1, 0.5f, 48000, 2), 48000, 2));
    }
    // Closes the device again so that it does not stay open for the tests that follow.
    void TearDown() override { AudioDevice::Close(); }

    testing::TempDir dir;
};

TEST_F(SoundListTest, EntriesReadWithTheirDefaultsAndEachClipFileLoadsOnce) {
    const std::vector<SoundAsset> list = SoundAsset::ParseList(R"({"sounds": [
        {"id": "fx_click", "clip": "audio/tone.wav", "soundGroup": "Effects", "volume": 0.5, "maxSources": 3},
        {"id": "music_home", "clip": "audio/tone.wav", "soundGroup": "Music", "loop": true},
        {"id": "fx_plain", "clip": "audio/tone.wav"}]})",
                                                               dir.Path(), "SoundList.json");
    // ParseList returns before the clips are decoded, so the checks of the clips have to wait.
    AudioClip::WaitUntilDecoded();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "fx_click");
    EXPECT_EQ(list[0].soundGroup, "Effects");
    EXPECT_FLOAT_EQ(list[0].volume, 0.5f);
    EXPECT_EQ(list[0].maxSources, 3);
    EXPECT_FALSE(list[0].loop);
    ASSERT_TRUE(list[0].clip);
    EXPECT_NEAR(list[0].clip->Length(), 0.1, 0.001);
    // The same pointer, not just equal content: entries naming one file share one clip.
    EXPECT_EQ(list[1].clip, list[0].clip);
    EXPECT_TRUE(list[1].loop);
    EXPECT_FLOAT_EQ(list[1].volume, 1.0f);
    EXPECT_EQ(list[1].maxSources, 1);
    EXPECT_EQ(list[2].soundGroup, "");
}

TEST_F(SoundListTest, BadEntriesAreReportedAndTheRestKept) {
    LogCapture log;
    // A bad field falls back to its default and the sound is kept, whereas a missing or repeated
    // id drops the entry. Of the six entries, fx_a, fx_b and fx_c remain.
    const std::vector<SoundAsset> list = SoundAsset::ParseList(R"({"sounds": [
        {"clip": "audio/tone.wav"},
        {"id": "fx_a", "clip": "audio/tone.wav", "volume": 2, "maxSources": -1, "loop": "yes", "soundGroup": 4},
        {"id": "fx_a", "clip": "audio/tone.wav"},
        {"id": "fx_b", "clip": "../outside.wav"},
        {"id": "fx_c", "clip": "audio/missing.wav", "maxSources": 33},
        7]})",
                                                               dir.Path(), "SoundList.json");
    // Waits before the log is compared, so that whatever loading has to say is already in it.
    AudioClip::WaitUntilDecoded();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, "fx_a");
    EXPECT_FLOAT_EQ(list[0].volume, 1.0f);
    EXPECT_EQ(list[0].maxSources, 1);
    EXPECT_FALSE(list[0].loop);
    EXPECT_TRUE(list[0].clip);
    // The path leads out of the resources folder, so no clip is loaded. The sound stays in the
    // list without one, and so does fx_c, whose file does not exist.
    EXPECT_FALSE(list[1].clip);
    EXPECT_FALSE(list[2].clip);
    // The messages come in list order, and the entry numbers count from 0 over the whole array,
    // dropped entries included, so the bare 7 is entry 5. The file that cannot be found is an
    // error from the audio side; the rest are warnings.
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{
                  {LogLevel::Warning, "[SoundManager] SoundList.json, entry 0 has no \"id\" text; left out"},
                  {LogLevel::Warning, "[SoundManager] SoundList.json, sound fx_a: \"volume\" is not a number from 0 "
                                      "to 1; the default is used"},
                  {LogLevel::Warning, "[SoundManager] SoundList.json, sound fx_a: \"maxSources\" is not a whole "
                                      "number from 0 to 32; the default is used"},
                  {LogLevel::Warning,
                   "[SoundManager] SoundList.json, sound fx_a: \"loop\" is not true or false; the default is used"},
                  {LogLevel::Warning,
                   "[SoundManager] SoundList.json, sound fx_a: \"soundGroup\" is not text; the default is used"},
                  {LogLevel::Warning,
                   "[SoundManager] SoundList.json, sound fx_a is listed twice; the later entry is left out"},
                  {LogLevel::Warning, "[SoundManager] SoundList.json, sound fx_b: \"clip\" is not a file path below "
                                      "the resources folder; the sound stays silent"},
                  {LogLevel::Warning, "[SoundManager] SoundList.json, sound fx_c: \"maxSources\" is not a whole "
                                      "number from 0 to 32; the default is used"},
                  {LogLevel::Error, "[Audio] Cannot load the clip " + (dir.Path() / "audio/missing.wav").string() +
                                        ": no such file"},
                  {LogLevel::Warning, "[SoundManager] SoundList.json, entry 5 has no \"id\" text; left out"},
              }));
}

TEST_F(SoundListTest, AListThatCannotBeReadIsEmptyWithOneWarning) {
    struct Case {
        const char* text;
        const char* warning;
    };
    // The first text is not JSON at all. The other two are valid JSON of the wrong shape and share
    // one message.
    const Case cases[] = {
        {"{", "[SoundManager] SoundList.json is malformed: not valid JSON; no sounds"},
        {R"({"sounds": {}})",
         "[SoundManager] SoundList.json is malformed: expected an object with a \"sounds\" array; no sounds"},
        {"[]", "[SoundManager] SoundList.json is malformed: expected an object with a \"sounds\" array; no sounds"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(SoundAsset::ParseList(c.text, dir.Path(), "SoundList.json").empty()) << c.text;
        EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{c.warning}) << c.text;
    }
    // From here the list is looked up by name in the resources of a runtime. The folder holds no
    // such file, which gives a message of its own.
    testing::TestRuntime runtime(dir.Path());
    LogCapture log;
    EXPECT_TRUE(SoundAsset::LoadList("SoundList").empty());
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[SoundManager] SoundList.json not found in the resources: no sounds"});
}

// The shipped lists: every sound the game plays has an id, and the sound list (whose
// clips come later) reads cleanly.
TEST(ShippedSoundResourcesTest, TheIdListNamesEverySoundTheGamePlaysAndTheSoundListReadsCleanly) {
    // Built without a folder, so it reads the resources that ship with the game and not files
    // written by the test.
    testing::TestRuntime runtime;
    LogCapture log;
    std::shared_ptr<SoundIds> ids = IdList::Load<SoundIds>();
    ASSERT_TRUE(ids);
    const std::set<std::string> listed(ids->Ids.begin(), ids->Ids.end());
    for (const char* id : {"music_home", "music_game", "fx_click", "fx_toggle", "fx_swoosh", "fx_chip", "fx_coloring",
                           "fx_puzzle_touch_down", "fx_puzzle_touch_up", "fx_puzzle_snap2", "fx_endFullLevel",
                           "fx_access_granted", "fx_access_refused"})
        EXPECT_TRUE(listed.count(id)) << id;
    const std::vector<SoundAsset> list = SoundAsset::LoadList("SoundList");
    // Readiness is checked in the loop, and a failed load would be logged, so decoding has to be
    // over before both.
    AudioClip::WaitUntilDecoded();
    for (const SoundAsset& asset : list) {
        // A sound whose id is missing from the id list would be warned about when played, so both
        // files have to agree.
        EXPECT_TRUE(listed.count(asset.id)) << asset.id;
        EXPECT_TRUE(asset.soundGroup == "Music" || asset.soundGroup == "Effects" || asset.soundGroup == "Voices")
            << asset.id;
        EXPECT_TRUE(asset.clip && asset.clip->IsReady()) << asset.id;
        // The music, looping and long, is streamed; the effects are held decoded.
        if (asset.clip) EXPECT_EQ(asset.clip->Streamed(), asset.soundGroup == "Music") << asset.id;
    }
    // Checked last, so it covers reading both lists and decoding the clips.
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace quodra
