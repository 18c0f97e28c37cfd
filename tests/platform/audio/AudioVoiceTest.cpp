/*
 * Checks voices by mixing them in blocks of chosen length and comparing the samples that come out.
 * The base fixture closes the device, so a voice moves on when a test calls Mix or steps the
 * runtime, and its state can be checked at an exact frame. Constant clips show gains and fades;
 * ramp clips show the place in the clip. A second fixture holds back a decode until the test
 * releases it, then binds the clip directly or through a runtime frame. Tests running several
 * cases on one voice must undo each case's settings or let its sound fade out first.
 */
#include "platform/audio/AudioVoice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/DecodeHold.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

// The master's -6 dB applies to whatever is routed to Effects, so with the group at 0 dB and voice
// volume 1 a sample is scaled by about 0.501.
constexpr const char* kMixer = R"({"master": {"name": "Master", "volume": -6, "groups": [
    {"name": "Effects", "exposedVolume": "VolumeEffects"}]}})";

constexpr int kFade = AudioEngine::FadeFrames;

// Decibels to an amplitude factor: -20 gives 0.1 and -6 about 0.501. -80 would give 0.0001 here,
// but the mixer is expected to treat that level as silence, so the cases write 0.0 for it instead
// of calling this.
double Db(double decibels) { return std::pow(10.0, decibels / 20.0); }

// Frames of a constant 0.5 on the left and -0.25 on the right.
std::shared_ptr<AudioClip> Level(int frames) {
    // Both levels are exact in 16 bits (16384 and -8192), so holding the clip as PCM adds no
    // error. The right side is -0.5 times the left, a ratio the slide test relies on.
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(0.5f);
        samples.push_back(-0.25f);
    }
    return AudioClip::FromSamples("level", samples);
}

// Frame i holds i steps of 8/32768 on both sides (exact in 16 bits, and so are the
// halfway points), so a mixed sample tells where the voice was.
constexpr double kStep = 8.0 / 32768.0;
// The float twin is for EXPECT_FLOAT_EQ against mixed samples; the double one is for fade sums
// checked within a tolerance.
constexpr float kStepF = 8.0f / 32768.0f;
std::shared_ptr<AudioClip> Ramp(int frames) {
    AudioClip::SampleBuffer samples;
    for (int i = 0; i < frames; ++i) {
        // 8 * i has to fit 16 bits, so a ramp may have at most 4096 frames: frame 4095 holds
        // 32760, and the next would be 32768, one too many.
        samples.push_back(static_cast<std::int16_t>(8 * i));
        samples.push_back(static_cast<std::int16_t>(8 * i));
    }
    return AudioClip::FromPcm("ramp", samples);
}

// One voice in a fresh runtime, no device: the test mixes blocks itself.
class AudioVoiceTest : public ::testing::Test {
protected:
    // With the device closed, no callback of its own pulls frames between two steps of a test, so
    // positions depend only on what the test mixes.
    void SetUp() override { AudioDevice::Close(); }

    // Renders the whole count as one block. The result is interleaved: out[2 * i] is the left
    // sample of frame i, out[2 * i + 1] the right. No streams are filled here, so the clips have
    // to be held whole.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
        AudioEngine::Get().Render(out.data(), frames);
        return out;
    }

    // Declared first so that it exists before the objects below are created and is destroyed after
    // the members that follow it. All of these are built before SetUp runs.
    testing::TestRuntime runtime;
    GameObject* speaker = GameObject::Create("Speaker");
    AudioVoice* voice = speaker->AddComponent<AudioVoice>();
    std::shared_ptr<Mixer> mixer = Mixer::Parse(kMixer, "Test");
    // Must come after mixer, which its initializer reads. at(0) throws if the group is not found,
    // so a broken mixer text fails here and not later in a sample check.
    std::shared_ptr<MixerGroup> effects = mixer->FindMatchingGroups("Effects").at(0);
};

TEST_F(AudioVoiceTest, EachSampleIsScaledByTheVolumeAndTheGainsOfTheGroupAndItsParents) {
    voice->SetClip(Level(4096));
    struct Case {
        float volume;
        bool grouped;
        float effectsDb;
        double gain;
    };
    // Decibels add up along the groups: -6 and -20 make -26, halved by the volume. +6 cancels the
    // master's -6 to a gain of 1. The case without a group keeps its 0.8 although Effects is at
    // -80, since the mixer has no part in it.
    const Case cases[] = {
        {1.0f, true, 0.0f, Db(-6.0)},         {0.5f, true, -20.0f, 0.5 * Db(-26.0)},
        {0.25f, true, -80.0f, 0.0},           {1.0f, true, 6.0f, Db(0.0)},
        {0.8f, false, -80.0f, 0.8},           {0.0f, true, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        // Volume, group and level are set before Play, so the voice has to start at its final
        // gain. A slide from the former case's gain would fail at frame 0.
        voice->SetVolume(c.volume);
        voice->SetOutput(c.grouped ? effects : nullptr);
        mixer->SetFloat("VolumeEffects", c.effectsDb);
        voice->Play();
        EXPECT_NEAR(voice->EffectiveGain(), c.gain, 1e-6) << c.volume << " " << c.effectsDb;
        const std::vector<float> out = Mix(256);
        for (std::size_t i = 0; i < out.size(); i += 2) {
            ASSERT_NEAR(out[i], 0.5 * c.gain, 1e-6) << c.volume << " " << c.effectsDb;
            ASSERT_NEAR(out[i + 1], -0.25 * c.gain, 1e-6) << c.volume << " " << c.effectsDb;
        }
        voice->Stop();
        Mix(kFade);  // faded out before the next case plays
    }
}

// From the next block on, the gain slides to the new one in equal steps over one fade.
TEST_F(AudioVoiceTest, AVolumeOrGroupChangeOfAPlayingVoiceSlidesThereOverOneFade) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
        // Gain after the change divided by the gain before it: 40 dB down is 0.01.
        double ratio;
    };
    const Case cases[] = {
        {"group down 40 dB", [this] { mixer->SetFloat("VolumeEffects", -40.0f); },
         [this] { mixer->ClearFloat("VolumeEffects"); }, 0.01},
        {"group muted", [this] { mixer->SetFloat("VolumeEffects", -80.0f); },
         [this] { mixer->ClearFloat("VolumeEffects"); }, 0.0},
        {"voice volume", [this] { voice->SetVolume(0.25f); }, [this] { voice->SetVolume(1.0f); }, 0.25},
    };
    // The voice does not loop and plays on through every case, so the clip must outlast 64 + 6 *
    // (kFade + 64) frames.
    voice->SetClip(Level(48000));
    voice->SetOutput(effects);
    voice->Play();
    const double full = Mix(64)[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The change is followed by its undo, which tests the slide in both directions and leaves
        // the voice at full gain for the next case.
        for (const bool back : {false, true}) {
            const double from = back ? full * c.ratio : full;
            const double to = back ? full : full * c.ratio;
            (back ? c.undo : c.change)();
            const std::vector<float> out = Mix(kFade + 64);
            // Frame k has gone (k + 1) / kFade of the way: frame 0 has already moved one step, and
            // frame kFade - 1 stands at the target. A formula with k in place of k + 1 would be
            // one frame late.
            for (int k = 0; k < kFade; ++k) {
                ASSERT_NEAR(out[2 * k], from + (to - from) * (k + 1) / kFade, 1e-6) << k;
                ASSERT_NEAR(out[2 * k + 1], -0.5 * out[2 * k], 1e-6) << k;
            }
            // Starts at kFade - 1, the last frame of the slide, to check that it lands on the
            // target and stays there.
            for (int k = kFade - 1; k < kFade + 64; ++k) ASSERT_FLOAT_EQ(out[2 * k], static_cast<float>(to)) << k;
        }
    }
}

// A case per way: each leaves the sound of a constant clip falling in a straight line to
// exact silence within one fade.
TEST_F(AudioVoiceTest, EveryWayOfSilencingAVoiceFadesItsSoundOutOverOneFade) {
    struct Case {
        const char* name;
        std::function<void()> silence;
    };
    // Stop, a new clip and disabling end the play, a pause holds it, and the muted group and
    // volume 0 change only the gain. The same straight line is expected from each of them.
    const Case cases[] = {
        {"stop", [this] { voice->Stop(); }},
        {"pause", [this] { voice->Pause(); }},
        {"group muted", [this] { mixer->SetFloat("VolumeEffects", -80.0f); }},
        {"volume 0", [this] { voice->SetVolume(0.0f); }},
        {"new clip", [this] { voice->SetClip(Level(4096)); }},
        {"disabled", [this] { voice->SetEnabled(false); }},
    };
    voice->SetOutput(effects);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back whatever an earlier case may have changed. Enabling comes before Play because
        // a disabled voice cannot play, and setting the clip stops a voice that a gain case left
        // running.
        voice->SetEnabled(true);
        voice->SetVolume(1.0f);
        mixer->ClearFloat("VolumeEffects");
        voice->SetClip(Level(4096));
        voice->Play();
        const double full = Mix(64)[0];
        // Without this a voice that made no sound at all would pass, as each expected value below
        // would be zero.
        ASSERT_GT(full, 0.0);
        c.silence();
        const std::vector<float> out = Mix(kFade + 64);
        // The fade starts one step down, at (kFade - 1) / kFade of the full level, and its last
        // frame, kFade - 1, is zero.
        for (int k = 0; k < kFade; ++k) ASSERT_NEAR(out[2 * k], full * (kFade - 1 - k) / kFade, 1e-6) << k;
        // Compared exactly and on both channels, from the last frame of the fade on: a tiny
        // remainder would still be a failure.
        for (std::size_t i = 2 * (kFade - 1); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i / 2;
    }
}

// The voice is free at once: the new sound starts from the clip's first frame while the
// one it was making fades out beneath it.
TEST_F(AudioVoiceTest, APlayWhileTheVoiceIsHeardStartsTheNewSoundAtOnceOverTheFadeOfTheOld) {
    struct Case {
        const char* name;
        bool stopFirst;
    };
    for (const Case c : {Case{"after a stop", true}, Case{"while playing", false}}) {
        SCOPED_TRACE(c.name);
        // The old sound goes on through the clip from frame 300 while it fades, so the ramp has to
        // be longer than 300 + kFade frames.
        voice->SetClip(Ramp(1000));
        voice->Play();
        Mix(300);
        if (c.stopFirst) voice->Stop();
        voice->Play();
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_EQ(voice->Time(), 0.0);
        const std::vector<float> out = Mix(kFade + 1);
        // The sum of both sounds: the new one k steps up its ramp at full gain, the old one at 300
        // + k steps under the falling gain. At k = 0 the new sound adds nothing, so the sample is
        // the old one's 300 steps times (kFade - 1) / kFade.
        for (int k = 0; k < kFade; ++k)
            ASSERT_NEAR(out[2 * k], k * kStep + (300.0 + k) * kStep * (kFade - 1 - k) / kFade, 1e-5) << k;
        // One frame past the fade the old sound is gone and the new one is at its frame kFade.
        EXPECT_FLOAT_EQ(out[2 * kFade], kFade * kStepF);
    }
}

TEST_F(AudioVoiceTest, VoicesAddUp) {
    AudioVoice* second = speaker->AddComponent<AudioVoice>();
    voice->SetClip(Level(1000));
    second->SetClip(Level(1000));
    second->SetVolume(0.5f);
    voice->Play();
    second->Play();
    // 0.5 at gain 1 plus 0.5 at gain 0.5. Neither voice has an output group, so the mixer's -6 dB
    // does not enter.
    EXPECT_FLOAT_EQ(Mix(16)[0], 0.75f);
}

TEST_F(AudioVoiceTest, APausedVoiceFadesOutHoldsItsPlaceSilentAndFadesBackInFromThere) {
    // Frames up to 100 + 2 * kFade are heard, through the fade out and the fade in, so the ramp
    // must be longer than that.
    voice->SetClip(Ramp(1000));
    voice->Play();
    Mix(100);
    voice->Pause();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_TRUE(voice->IsPaused());
    // Pausing does not move the place by itself; the fade mixed next still reads the clip and
    // takes the voice kFade frames further.
    EXPECT_NEAR(voice->Time(), 100.0 / 48000.0, 1e-12);
    const std::vector<float> fading = Mix(kFade + 50);
    for (int k = 0; k < kFade; ++k)
        ASSERT_NEAR(fading[2 * k], (100.0 + k) * kStep * (kFade - 1 - k) / kFade, 1e-5) << k;
    for (std::size_t i = 2 * (kFade - 1); i < fading.size(); ++i) ASSERT_EQ(fading[i], 0.0f) << i / 2;
    const int held = 100 + kFade;  // where the fade ended
    EXPECT_NEAR(voice->Time(), held / 48000.0, 1e-12);
    // Once faded out, more mixing gives silence and no longer moves the place.
    EXPECT_EQ(Mix(50), std::vector<float>(100, 0.0f));
    EXPECT_NEAR(voice->Time(), held / 48000.0, 1e-12);
    voice->Resume();
    EXPECT_TRUE(voice->IsPlaying());
    const std::vector<float> back = Mix(kFade + 1);
    // The fade in begins at frame held, the first one the fade out did not read, with gain 1 /
    // kFade, and is at full gain on frame kFade - 1. No clip frame is skipped or heard twice.
    for (int k = 0; k < kFade; ++k) ASSERT_NEAR(back[2 * k], (held + k) * kStep * (k + 1) / kFade, 1e-5) << k;
    EXPECT_FLOAT_EQ(back[2 * kFade], (held + kFade) * kStepF);
}

TEST_F(AudioVoiceTest, StopGoesBackToTheStartAndPlayRestartsFromThere) {
    voice->SetClip(Ramp(1000));
    voice->Play();
    Mix(300);
    voice->Play();
    EXPECT_EQ(voice->Time(), 0.0);
    // Once the sound it was making has faded out, only the new one from frame 0 on.
    EXPECT_FLOAT_EQ(Mix(kFade + 1)[2 * kFade], kFade * kStepF);
    Mix(100);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->IsPaused());
    EXPECT_EQ(voice->Time(), 0.0);
    voice->Resume();  // only a paused voice resumes
    EXPECT_FALSE(voice->IsPlaying());
    voice->Pause();  // only a playing voice pauses
    EXPECT_FALSE(voice->IsPaused());
}

TEST_F(AudioVoiceTest, AVoiceEndsWithItsClipUnlessItLoops) {
    voice->SetClip(Ramp(100));
    voice->Play();
    const std::vector<float> out = Mix(150);
    // Frame 99 is the clip's last; the rest of the 150-frame block must be silent.
    EXPECT_FLOAT_EQ(out[2 * 99], 99 * kStepF);
    EXPECT_EQ(out[2 * 100], 0.0f);
    EXPECT_FALSE(voice->IsPlaying());

    // A clip that ends exactly with a block is over with it.
    voice->Play();
    Mix(100);
    EXPECT_FALSE(voice->IsPlaying());

    voice->SetLoop(true);
    voice->Play();
    const std::vector<float> looped = Mix(250);
    EXPECT_TRUE(voice->IsPlaying());
    // Frame 100 is the clip's frame 0, which is itself zero, so the next line is needed to tell a
    // loop from silence. Frame 249 lies in the third lap: 249 - 200 = 49.
    EXPECT_FLOAT_EQ(looped[2 * 100], 0.0f);
    EXPECT_FLOAT_EQ(looped[2 * 101], kStepF);
    EXPECT_FLOAT_EQ(looped[2 * 249], 49 * kStepF);
}

TEST_F(AudioVoiceTest, APitchPlaysTheClipFasterOrSlower) {
    voice->SetClip(Ramp(1000));
    voice->SetPitch(2.0f);
    voice->Play();
    const std::vector<float> out = Mix(600);
    // At pitch 2 output frame i is clip frame 2 * i, so 1000 frames last for 500: frame 499 holds
    // 998 steps and frame 500 is silent.
    EXPECT_FLOAT_EQ(out[2 * 10], 20 * kStepF);
    EXPECT_FLOAT_EQ(out[2 * 499], 998 * kStepF);
    EXPECT_EQ(out[2 * 500], 0.0f);
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioVoiceTest, ChangingThePitchOfAPlayingVoiceCarriesOnFromTheSamePoint) {
    voice->SetClip(Ramp(2000));
    voice->Play();
    Mix(400);
    voice->SetPitch(0.5f);
    // Time counts in the clip's own seconds, so a new pitch must leave it unchanged.
    EXPECT_NEAR(voice->Time(), 400.0 / 48000.0, 1e-12);
    const std::vector<float> out = Mix(2);
    EXPECT_FLOAT_EQ(out[0], 400 * kStepF);
    // At half speed one output frame is half a clip frame: 400.5 steps, or 3204 / 32768, exact in
    // 16 bits and therefore comparable without a wider tolerance.
    EXPECT_FLOAT_EQ(out[2], 400.5f * kStepF);
}

TEST_F(AudioVoiceTest, ChangingTheClipStopsTheVoice) {
    voice->SetClip(Ramp(1000));
    voice->Play();
    voice->SetClip(Level(1000));
    EXPECT_FALSE(voice->IsPlaying());
    voice->SetClip(nullptr);
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying());  // nothing to play
}

TEST_F(AudioVoiceTest, OutOfRangeValuesAreClampedAndValuesThatAreNoNumbersRefused) {
    LogCapture log;
    voice->SetVolume(2.0f);
    EXPECT_EQ(voice->Volume(), 1.0f);
    voice->SetVolume(-1.0f);
    EXPECT_EQ(voice->Volume(), 0.0f);
    voice->SetPitch(10.0f);
    EXPECT_EQ(voice->Pitch(), AudioVoice::MaxPitch);
    voice->SetPitch(0.01f);
    EXPECT_EQ(voice->Pitch(), AudioVoice::MinPitch);
    // Numbers outside the range are clamped without a line in the log. Only the refused values
    // below are reported.
    EXPECT_TRUE(log.Entries().empty());

    // Sets known values first, so that the refused calls can be seen to keep them. A negative
    // volume is clamped to 0, but a negative pitch is refused, as there is no positive speed to
    // clamp it from.
    voice->SetVolume(0.5f);
    voice->SetPitch(1.0f);
    voice->SetVolume(std::nanf(""));
    voice->SetPitch(-2.0f);
    voice->SetPitch(std::nanf(""));
    EXPECT_EQ(voice->Volume(), 0.5f);
    EXPECT_EQ(voice->Pitch(), 1.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "[Audio] Volume of the voice on Speaker is not a number; kept at 0.500000",
                  "[Audio] Pitch -2.000000 of the voice on Speaker is not a positive number; kept at 1.000000",
                  "[Audio] Pitch nan of the voice on Speaker is not a positive number; kept at 1.000000"}));
}

TEST_F(AudioVoiceTest, ADisabledVoiceStopsAndCannotPlay) {
    voice->SetClip(Level(1000));
    voice->Play();
    voice->SetEnabled(false);
    EXPECT_FALSE(voice->IsPlaying());
    // Captured only now, so that the expected list holds just what the refused Play logs.
    LogCapture log;
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"[Audio] The voice on Speaker is not active and enabled; it cannot play"});
    // With this set, enabling the voice starts it without a call to Play.
    voice->m_playOnEnable = true;
    voice->SetEnabled(true);
    EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(AudioVoiceTest, WithoutADeviceTheFramesKeepTheVoicesInTime) {
    // A step of 1/60 s mixes 800 frames: five steps make 4000, short of the clip's 4800, and seven
    // make 5600, past its end.
    voice->SetClip(Level(4800));  // 0.1 s
    voice->Play();
    runtime.Step(5, 1.0 / 60.0);  // 0.083 s
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(voice->Time(), 5.0 / 60.0, 1.0 / 48000.0);
    runtime.Step(2, 1.0 / 60.0);  // 0.117 s
    EXPECT_FALSE(voice->IsPlaying());

    // Real time counts, not game time: a paused game still hears its clips end.
    runtime->SetTimeScale(0.0);
    voice->SetPitch(2.0f);  // 0.05 s
    voice->Play();
    runtime.Step(2, 1.0 / 60.0);  // 0.033 s
    EXPECT_TRUE(voice->IsPlaying());
    runtime.Step(2, 1.0 / 60.0);  // 0.067 s
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(AudioVoiceTest, ADestroyedVoiceLeavesTheMix) {
    // The fixture's voice is already counted here. After DestroyImmediate its pointer must not be
    // used again, so the checks go through the engine.
    const std::size_t voices = AudioEngine::Get().VoiceCount();
    voice->SetClip(Level(1000));
    voice->Play();
    DestroyImmediate(voice);
    EXPECT_EQ(AudioEngine::Get().VoiceCount(), voices - 1);
    EXPECT_EQ(Mix(8), std::vector<float>(16, 0.0f));
}

// 16 bits hold each sample within half a step of 1/32768: what the mix makes of them is
// the float wave within one step, also through a pitch copy (rounded once more).
TEST_F(AudioVoiceTest, ASoundHeldIn16BitsMixesToItsFloatWaveWithinOneStep) {
    std::vector<float> wave = testing::AudioFixtures::Tone(440.0, 0.1, 0.9f, 48000, 2);
    // Tone gives both channels the same wave; the right one is turned over, scaled and shifted so
    // that swapped or merged channels show.
    for (std::size_t i = 0; i < wave.size(); i += 2) wave[i + 1] = -0.6f * wave[i] + 0.05f;
    voice->SetClip(AudioClip::FromSamples("wave", wave));
    voice->SetOutput(effects);
    mixer->SetFloat("VolumeEffects", 3.0f);
    voice->SetVolume(0.9f);
    // About 0.64. Being below 1 it shrinks the rounding error too: at most half a step from the 16
    // bits and half a step from the pitch copy, together within the one step allowed.
    const double gain = 0.9 * Db(-6.0) * Db(3.0);
    for (const float pitch : {1.0f, 1.3f, 0.6f}) {
        SCOPED_TRACE(pitch);
        voice->SetPitch(pitch);
        voice->Play();
        const std::size_t frames = wave.size() / 2;
        const std::size_t outFrames = AudioClip::FramesAtPitch(frames, pitch);
        // Mixes exactly the frames the clip has at this pitch, so the voice must end with the
        // block and the next pitch starts on an idle voice.
        const std::vector<float> out = Mix(static_cast<int>(outFrames));
        for (std::size_t i = 0; i < outFrames; ++i) {
            // The float wave resampled as the pitch copies are.
            const double at = static_cast<double>(i) * pitch;
            // Interpolates between the two frames around the position: at pitch 1.3, output frame
            // 3 lies at 3.9, nine tenths of the way from frame 3 to frame 4. Both indexes stop at
            // the last frame, so the end holds its value and nothing is read past the wave.
            const std::size_t a = std::min(static_cast<std::size_t>(at), frames - 1);
            const std::size_t b = std::min(a + 1, frames - 1);
            for (std::size_t c = 0; c < 2; ++c) {
                const double x = wave[2 * a + c];
                const double reference = (x + (wave[2 * b + c] - x) * (at - static_cast<double>(a))) * gain;
                ASSERT_NEAR(out[2 * i + c], reference, 1.0 / 32768.0) << i;
            }
        }
        EXPECT_FALSE(voice->IsPlaying());
    }
}

// A clip still decoding: a loop asked to play waits, silent and in place, and starts from
// the clip's first frame once the clip is there, as things stand by then; a sound that
// does not loop is skipped, with a line naming it.
class AudioVoiceDecodingTest : public AudioVoiceTest {
protected:
    std::shared_ptr<AudioClip> DecodingClip() {
        const auto file = dir.Path() / "tone.ogg";
        const std::vector<float> tone = testing::AudioFixtures::Tone(440.0, 0.2, 0.5f, 48000, 2);
        EXPECT_TRUE(testing::AudioFixtures::WriteOggVorbis(file, tone, 48000, 2));
        // The reference is loaded before the hold is taken, and the hold is taken before
        // LoadAsync, so that the second decode cannot finish early. Vorbis is lossy, so expected
        // samples come from this decoded clip and not from the tone.
        decoded = AudioClip::Load(file);
        hold = std::make_unique<testing::DecodeHold>();
        return AudioClip::LoadAsync(file);
    }
    // Lets the decode finish and the frame step hand the voices their clips.
    void Decode() {
        // The hold has to go first, or the wait would be for a decode that is still held back.
        // Binding directly, without a runtime step, mixes no frames, so the voice is still at
        // frame 0 when the test goes on.
        hold.reset();
        AudioClip::WaitUntilDecoded();
        AudioEngine::Get().BindDecodedClips();
    }
    // The clip from its first frame, repeated as often as needed. The gains used (1, 0.25 and 0)
    // scale 16-bit values without rounding, so whole blocks can be compared for equality; a
    // negative sample at gain 0 gives -0, which equals 0.
    std::vector<float> Expected(std::size_t frames, float gain) {
        std::vector<float> expected(frames * 2);
        const AudioClip::SampleBuffer& samples = *decoded->Samples();
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<float>(samples[i % samples.size()]) * (gain / 32768.0f);
        return expected;
    }

    // Members are destroyed in reverse order, so the hold is released before the directory with
    // the clip's file is removed, also when a test stops early.
    testing::TempDir dir;
    std::shared_ptr<AudioClip> decoded;
    std::unique_ptr<testing::DecodeHold> hold;
};

TEST_F(AudioVoiceDecodingTest, ASoundThatDoesNotLoopIsSkippedWithALineNamingIt) {
    voice->SetClip(DecodingClip());
    LogCapture log;
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->WaitsForClip());
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Info, "[Audio] Speaker: the clip tone.ogg is still "
                                                                     "decoding; the play is skipped"}}));
    // A skipped play is dropped, not kept for later: the finished decode must not start it.
    Decode();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(Mix(1000), std::vector<float>(2000, 0.0f));
    // Decoded, it plays as any other.
    voice->Play();
    EXPECT_EQ(Mix(1000), Expected(1000, 1.0f));
}

TEST_F(AudioVoiceDecodingTest, ALoopWaitsForItsClipAndStartsAsThingsStandOnceItIsThere) {
    struct Case {
        const char* name;
        std::function<void(AudioVoice&)> meanwhile;
        bool playing;  // once decoded
        bool paused;
        float gain;
    };
    // Calls made during the wait count as if the clip were there: a volume applies from the first
    // sample with no slide, Stop cancels the start, and Pause keeps the voice at the beginning
    // until Resume.
    const Case cases[] = {
        {"untouched", [](AudioVoice&) {}, true, false, 1.0f},
        {"volume changed", [](AudioVoice& v) { v.SetVolume(0.25f); }, true, false, 0.25f},
        {"stopped", [](AudioVoice& v) { v.Stop(); }, false, false, 0.0f},
        {"paused", [](AudioVoice& v) { v.Pause(); }, false, true, 0.0f},
        {"paused and resumed", [](AudioVoice& v) { v.Pause(); v.Resume(); }, true, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        voice->SetVolume(1.0f);
        voice->SetLoop(true);
        voice->SetClip(DecodingClip());
        LogCapture log;
        voice->Play();
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_TRUE(voice->WaitsForClip());
        c.meanwhile(*voice);
        runtime.Step(3);  // frames go by: silent, and it keeps its place at the start
        EXPECT_EQ(Mix(500), std::vector<float>(1000, 0.0f));
        EXPECT_EQ(voice->Time(), 0.0);
        Decode();
        EXPECT_FALSE(voice->WaitsForClip());
        EXPECT_EQ(voice->IsPlaying(), c.playing);
        EXPECT_EQ(voice->IsPaused(), c.paused);
        // The 0.2 s tone is about 9600 frames; 3000 more run into the second lap.
        const std::size_t frames = decoded->Frames() + 3000;  // across its loop
        EXPECT_EQ(Mix(static_cast<int>(frames)), Expected(frames, c.gain));
        if (c.paused) {
            voice->Resume();
            // Full gain from the very first sample: the pause came before anything was heard, so
            // there is no fade in, unlike a resume in mid-sound.
            EXPECT_EQ(Mix(2000), Expected(2000, 1.0f));
        }
        // A waiting loop logs nothing, unlike the skipped play of a sound that does not loop.
        EXPECT_TRUE(log.Entries().empty());
        voice->Stop();
        Mix(kFade);
    }
}

// The frame step is what hands the voices their clips: with the runtime running, a loop
// waiting for its clip starts in the frame after the decode is done.
TEST_F(AudioVoiceDecodingTest, TheFrameAfterTheDecodeStartsAWaitingLoop) {
    voice->SetLoop(true);
    voice->SetClip(DecodingClip());
    voice->Play();
    runtime.Step(2);
    EXPECT_EQ(voice->Time(), 0.0);
    hold.reset();
    AudioClip::WaitUntilDecoded();
    // The decode is done, but the voice still waits: finishing it does not touch voices until a
    // frame binds the clip.
    EXPECT_TRUE(voice->WaitsForClip());
    runtime.Step(3);
    EXPECT_FALSE(voice->WaitsForClip());
    // All three frames count, so the step that binds the clip must do so before it mixes. Binding
    // after the mix would leave the time at 2 / 60.
    EXPECT_NEAR(voice->Time(), 3.0 / 60.0, 1.0 / 48000.0);
}

// A clip that fails to decode leaves a waiting voice silent and idle, nothing worse.
TEST_F(AudioVoiceDecodingTest, AWaitingLoopWhoseClipFailsEndsSilent) {
    // Begins with the mark of an Ogg page, but what follows is no valid stream.
    const auto file = dir.Write("broken.ogg", "OggS and then nothing that decodes");
    std::shared_ptr<AudioClip> clip;
    LogCapture log;
    {
        // Held for this block only, so that Play surely meets a clip still decoding; leaving the
        // block lets the decode run and fail.
        testing::DecodeHold holding;
        clip = AudioClip::LoadAsync(file);
        voice->SetLoop(true);
        voice->SetClip(clip);
        voice->Play();
        EXPECT_TRUE(voice->WaitsForClip());
    }
    AudioClip::WaitUntilDecoded();
    // One frame lets the voice learn of the failure and give up its wait.
    runtime.Step();
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->WaitsForClip());
    EXPECT_EQ(Mix(500), std::vector<float>(1000, 0.0f));
    // A later Play on the failed clip does not start a new wait, although the voice is still set
    // to loop.
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying());
}

}  // namespace
}  // namespace quodra
