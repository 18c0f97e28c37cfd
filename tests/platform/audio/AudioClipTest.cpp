#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

// Decoding goes through SDL_mixer, which needs an open device: the silent one will do.
class AudioClipLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        ASSERT_TRUE(AudioDevice::OpenSilent(&whyNot)) << whyNot;
    }
    void TearDown() override { AudioDevice::Close(); }

    testing::TempDir dir;
};

double ChannelRms(const std::vector<float>& samples, int channel) {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2, ++count)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST_F(AudioClipLoadTest, AMonoWavAtAnotherRateBecomesStereoAt48kHz) {
    const auto file = dir.Path() / "tone.wav";
    ASSERT_TRUE(AudioFixtures::WriteWav(file, AudioFixtures::Tone(440.0, 0.25, 0.5f, 24000, 1), 24000, 1));
    LogCapture log;
    std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(clip->Name(), "tone.wav");
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 12000.0, 48.0);
    EXPECT_NEAR(clip->Length(), 0.25, 0.001);
    const std::vector<float>& samples = *clip->Samples();
    const double sine = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(ChannelRms(samples, 0), sine, sine * 0.02);
    EXPECT_NEAR(ChannelRms(samples, 1), sine, sine * 0.02);
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) ASSERT_EQ(samples[i], samples[i + 1]) << i;
}

TEST_F(AudioClipLoadTest, AnOggVorbisFileDecodesToItsToneAndLength) {
    const auto file = dir.Path() / "tone.ogg";
    ASSERT_TRUE(AudioFixtures::WriteOggVorbis(file, AudioFixtures::Tone(660.0, 0.5, 0.5f, 48000, 2), 48000, 2));
    std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.5, 0.002);
    const double sine = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(ChannelRms(*clip->Samples(), 0), sine, sine * 0.03);
    EXPECT_NEAR(ChannelRms(*clip->Samples(), 1), sine, sine * 0.03);
}

TEST_F(AudioClipLoadTest, AFileThatCannotBeReadGivesNoClipAndOneErrorNamingIt) {
    const auto missing = dir.Path() / "missing.ogg";
    const auto garbage = dir.Write("garbage.wav", "RIFF this is no wave at all, only text");
    const auto folder = dir.Path() / "folder.ogg";
    std::filesystem::create_directory(folder);
    struct Case {
        std::filesystem::path file;
        std::string reasonStart;
    };
    const Case cases[] = {
        {missing, "no such file"},
        {folder, "no such file"},
        {garbage, "not a readable OGG Vorbis or WAV file ("},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(c.file), nullptr) << c.file;
        const std::vector<LogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.file;
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        const std::string start = "[Audio] Cannot load the clip " + c.file.string() + ": " + c.reasonStart;
        EXPECT_EQ(entries[0].message.substr(0, start.size()), start);
    }
}

TEST_F(AudioClipLoadTest, WithoutADeviceNothingDecodesAndTheErrorSaysWhy) {
    const auto file = dir.Path() / "tone.wav";
    ASSERT_TRUE(AudioFixtures::WriteWav(file, AudioFixtures::Tone(440.0, 0.1, 0.5f, 48000, 2), 48000, 2));
    AudioDevice::Close();
    LogCapture log;
    EXPECT_EQ(AudioClip::Load(file), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"[Audio] Cannot load the clip " + file.string() +
                                       ": no audio device is open to decode it"});
}

// Frame i holds i on the left and -i on the right.
std::shared_ptr<AudioClip> Ramp(int frames) {
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<float>(i));
        samples.push_back(static_cast<float>(-i));
    }
    return AudioClip::FromSamples("ramp", samples);
}

std::vector<float> Left(const std::vector<float>& samples) {
    std::vector<float> left;
    for (std::size_t i = 0; i < samples.size(); i += 2) left.push_back(samples[i]);
    return left;
}

TEST(AudioClipTest, APitchResamplesTheClipBetweenItsFrames) {
    std::shared_ptr<AudioClip> clip = Ramp(11);
    EXPECT_EQ(Left(*clip->Samples(1.0f)), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Left(*clip->Samples(2.0f)), (std::vector<float>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(Left(*clip->Samples(3.0f)), (std::vector<float>{0, 3, 6, 9}));
    const std::vector<float> slow = *clip->Samples(0.5f);
    ASSERT_EQ(slow.size(), 42u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_FLOAT_EQ(slow[2 * i], static_cast<float>(i) / 2.0f) << i;
        EXPECT_FLOAT_EQ(slow[2 * i + 1], -static_cast<float>(i) / 2.0f) << i;
    }
}

TEST(AudioClipTest, EachPitchIsResampledOnceAndTheOldestCopyGoesFirst) {
    std::shared_ptr<AudioClip> clip = Ramp(100);
    const auto first = clip->Samples(1.5f);
    EXPECT_EQ(clip->Samples(1.5f), first);
    EXPECT_EQ(clip->Samples(1.0f), clip->Samples());
    EXPECT_EQ(clip->PitchCopies(), 1u);
    for (int i = 1; i < static_cast<int>(AudioClip::MaxPitchCopies); ++i)
        clip->Samples(2.0f + 0.1f * static_cast<float>(i));
    EXPECT_EQ(clip->PitchCopies(), AudioClip::MaxPitchCopies);
    EXPECT_EQ(clip->Samples(1.5f), first);
    clip->Samples(3.0f);  // one more: 1.5 was made first and goes
    EXPECT_EQ(clip->PitchCopies(), AudioClip::MaxPitchCopies);
    EXPECT_NE(clip->Samples(1.5f), first);
    EXPECT_EQ(*clip->Samples(1.5f), *first);
}

TEST(AudioClipTest, AClipFromSamplesKeepsWholeFramesOnly) {
    std::shared_ptr<AudioClip> clip = AudioClip::FromSamples("odd", {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(clip->Frames(), 1u);
    EXPECT_EQ(*clip->Samples(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(AudioClip::FromSamples("empty", {})->Samples(2.0f)->size(), 0u);
    EXPECT_EQ(clip->Samples(-1.0f), clip->Samples());
}

}  // namespace
}  // namespace quodra
