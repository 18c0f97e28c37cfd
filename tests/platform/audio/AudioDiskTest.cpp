// The whole path from the sound manager to the device's samples, on SDL's disk driver:
// the device writes what it would play to a file, in real time, as 48 kHz stereo floats.
// Its own binary, so that the driver chosen through the environment stays its own.
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "services/SoundManager.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

constexpr double kToneSeconds = 0.15;

// Waiting for the device is the point here: it plays in real time.
bool WaitUntilDone(const AudioVoice& voice) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice.IsPlaying()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Segment {
    std::size_t first = 0;  // frame
    std::size_t frames = 0;
    double rms = 0.0;
};

// Runs of sound between stretches of at least minGap frames of exact silence.
std::vector<Segment> Segments(const std::vector<float>& samples, std::size_t minGap) {
    std::vector<Segment> segments;
    const std::size_t frames = samples.size() / 2;
    std::size_t i = 0;
    while (i < frames) {
        if (samples[2 * i] == 0.0f && samples[2 * i + 1] == 0.0f) {
            ++i;
            continue;
        }
        std::size_t last = i;
        std::size_t silent = 0;
        std::size_t j = i;
        for (; j < frames && silent < minGap; ++j) {
            if (samples[2 * j] == 0.0f && samples[2 * j + 1] == 0.0f) {
                ++silent;
            } else {
                silent = 0;
                last = j;
            }
        }
        Segment segment{i, last + 1 - i, 0.0};
        segment.rms = AudioFixtures::Rms(samples.data() + 2 * i, 2 * segment.frames);
        segments.push_back(segment);
        i = last + 1;
    }
    return segments;
}

TEST(AudioDiskTest, APlayedSoundIsHeardSilencedAtGroupVolumeZeroAndFortyDecibelsDownAtHalf) {
    testing::TempDir dir;
    const std::filesystem::path output = dir.Path() / "device.raw";
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", output.c_str(), 1), 0);
    std::string whyNot;
    ASSERT_TRUE(AudioDevice::Open(&whyNot)) << whyNot;
    ASSERT_EQ(AudioDevice::DriverName(), "disk");

    dir.Write("SoundIds.json", R"({"Ids": ["fx_tone"]})");
    dir.Write("SoundGroupIds.json", R"({"Ids": ["Music", "Effects"]})");
    dir.Write("Mixer.json", R"({"master": {"name": "Master", "groups": [
        {"name": "Music", "exposedVolume": "VolumeMusic"},
        {"name": "Effects", "exposedVolume": "VolumeEffects"}]}})");
    dir.Write("SoundList.json",
              R"({"sounds": [{"id": "fx_tone", "clip": "audio/tone.wav", "soundGroup": "Effects"}]})");
    std::filesystem::create_directories(dir.Path() / "audio");
    ASSERT_TRUE(AudioFixtures::WriteWav(dir.Path() / "audio" / "tone.wav",
                                        AudioFixtures::Tone(440.0, kToneSeconds, 0.5f, 48000, 2), 48000, 2));

    {
        testing::TestRuntime runtime(dir.Path());
        SoundManager* sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        sound->m_soundList = SoundAsset::LoadList("SoundList");
        ASSERT_EQ(sound->m_soundList.size(), 1u);
        runtime.Step();  // the scene starts the manager

        for (float volume : {1.0f, 0.0f, 0.5f}) {
            sound->SetGroupVolume("Effects", volume);
            AudioVoice* voice = sound->PlaySound("fx_tone");
            ASSERT_NE(voice, nullptr);
            ASSERT_TRUE(WaitUntilDone(*voice)) << "the device never finished the sound";
        }
    }
    AudioDevice::Close();

    std::ifstream file(output, std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));

    const auto toneFrames = static_cast<double>(kToneSeconds * 48000.0);
    const std::vector<Segment> segments = Segments(samples, 256);
    ASSERT_EQ(segments.size(), 2u) << "expected the full and the half-volume play, and silence for the muted one";
    for (const Segment& s : segments) EXPECT_NEAR(static_cast<double>(s.frames), toneFrames, 8.0);
    EXPECT_GT(segments[0].rms, 0.3);  // a 0.5 sine: 0.354
    // Volume 0.5 is -40 dB: a hundredth of the amplitude.
    EXPECT_NEAR(segments[1].rms / segments[0].rms, 0.01, 0.0001);
    // The muted play took its time in between, in silence.
    EXPECT_GE(static_cast<double>(segments[1].first - (segments[0].first + segments[0].frames)), toneFrames);
}

}  // namespace
}  // namespace quodra
