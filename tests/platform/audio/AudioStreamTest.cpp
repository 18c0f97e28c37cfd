// Streamed clips, through the voices that play them: what the mix makes of a stream must
// be, sample for sample, what it makes of the same file decoded whole.
#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/Mixer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

constexpr int kFade = AudioEngine::FadeFrames;
constexpr std::size_t kHead = AudioClip::HeadFrames;

// A loop just long enough to be streamed, different on each side so that a channel mixed
// up shows: 330 Hz on the left, 550 Hz on the right.
std::vector<float> LoopSource() {
    const auto frames = static_cast<std::size_t>((AudioClip::StreamAfterSeconds + 0.3) * 48000);
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        samples[2 * i] = static_cast<float>(0.4 * std::sin(2.0 * std::numbers::pi * 330.0 * t));
        samples[2 * i + 1] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 550.0 * t));
    }
    return samples;
}

class AudioStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new testing::TempDir();
        ASSERT_TRUE(AudioFixtures::WriteOggVorbis(File(), LoopSource(), 48000, 2));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::filesystem::path File() { return s_dir->Path() / "loop.ogg"; }

    void SetUp() override {
        AudioDevice::Close();
        ASSERT_TRUE(whole);
        ASSERT_TRUE(streamed);
        ASSERT_TRUE(streamed->Streamed());
        frames = whole->Frames();
        voice->SetClip(streamed);
        voice->SetLoop(true);
    }

    // Blocks as the frame-driven engine mixes them: the streams filled first, unless not.
    std::vector<float> Mix(std::size_t count, bool fill = true, std::size_t block = 1024) {
        std::vector<float> out(count * 2, 0.0f);
        for (std::size_t done = 0; done < count; done += block) {
            const auto n = static_cast<int>(std::min(block, count - done));
            if (fill) AudioEngine::Get().FillStreams(n);
            AudioEngine::Get().Render(out.data() + done * 2, n);
        }
        return out;
    }

    // The whole clip's frame at, as the mix turns it into floats at gain 1.
    float Whole(std::size_t frame, int channel, float pitch = 1.0f) {
        const AudioClip::SampleBuffer& samples = *whole->Samples(pitch);
        return AudioClip::ToFloat(samples[(frame % (samples.size() / 2)) * 2 + static_cast<std::size_t>(channel)]);
    }

    // Each of out's frames is frame first + i of the whole clip at pitch, exactly.
    ::testing::AssertionResult Exactly(const std::vector<float>& out, std::size_t first, float pitch = 1.0f,
                                       std::size_t from = 0) {
        for (std::size_t i = from; i < out.size() / 2; ++i)
            for (int c = 0; c < 2; ++c)
                if (out[2 * i + static_cast<std::size_t>(c)] != Whole(first + i, c, pitch))
                    return ::testing::AssertionFailure()
                           << "frame " << i << " (clip frame " << first + i << ") channel " << c << ": "
                           << out[2 * i + static_cast<std::size_t>(c)] << " instead of " << Whole(first + i, c, pitch);
        return ::testing::AssertionSuccess();
    }

    static testing::TempDir* s_dir;
    testing::TestRuntime runtime;
    std::shared_ptr<AudioClip> whole = AudioClip::Load(File());
    std::shared_ptr<AudioClip> streamed = AudioClip::Load(File(), {.streamIfLong = true});
    std::size_t frames = 0;
    GameObject* speaker = GameObject::Create("Speaker");
    AudioVoice* voice = speaker->AddComponent<AudioVoice>();
};

testing::TempDir* AudioStreamTest::s_dir = nullptr;

// Through the head, the ring, the seam and on into the next lap, in blocks of the device's
// size and of odd sizes: every sample as in the clip decoded whole.
TEST_F(AudioStreamTest, ALoopPlaysSampleForSampleAsTheWholeClipAcrossItsSeam) {
    for (const std::size_t block : {std::size_t{1024}, std::size_t{777}}) {
        SCOPED_TRACE(block);
        const std::uint64_t underruns = AudioEngine::Get().StreamUnderruns();
        voice->Play();
        const std::vector<float> out = Mix(frames + 20000, true, block);
        EXPECT_TRUE(Exactly(out, 0));
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_NEAR(voice->Time(), 20000.0 / 48000.0, 1e-9);
        EXPECT_EQ(AudioEngine::Get().StreamUnderruns(), underruns);
        voice->Stop();
        Mix(kFade);
    }
}

TEST_F(AudioStreamTest, AStreamThatDoesNotLoopEndsWithItsClip) {
    voice->SetLoop(false);
    voice->Play();
    const std::vector<float> out = Mix(frames + 3000);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_TRUE(Exactly(std::vector<float>(out.begin(), out.begin() + 2 * static_cast<std::ptrdiff_t>(frames)), 0));
    for (std::size_t i = 2 * frames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i / 2;
}

// At another pitch the stream resamples as it goes, exactly as the clip's pitch copy.
TEST_F(AudioStreamTest, AtAnotherPitchTheStreamIsTheWholeClipsPitchCopySampleForSample) {
    for (const float pitch : {1.5f, 0.75f}) {
        SCOPED_TRACE(pitch);
        voice->SetPitch(pitch);
        voice->Play();
        const std::size_t lap = AudioClip::FramesAtPitch(frames, pitch);
        ASSERT_EQ(lap, whole->Samples(pitch)->size() / 2);
        // From the pitch change on; with pitch 0.75 the lap is long, so only its end and seam.
        if (pitch < 1.0f) Mix(lap - 30000);
        const std::size_t start = pitch < 1.0f ? lap - 30000 : 0;
        const std::vector<float> out = Mix(pitch < 1.0f ? 60000 : lap + 20000);
        EXPECT_TRUE(Exactly(out, start, pitch));
        voice->Stop();
        Mix(kFade);
    }
}

// The ring runs dry when nothing fills it: the voice is silent for the rest of that block,
// the engine counts it, and the voice keeps its place for when the frames come.
TEST_F(AudioStreamTest, WhenTheRingRunsDryTheBlockIsSilentTheUnderrunCountedAndThePlaceKept) {
    const std::uint64_t before = AudioEngine::Get().StreamUnderruns();
    voice->Play();
    // The head sounds at once, with nothing decoded yet; past it the ring is empty.
    const std::vector<float> dry = Mix(kHead + 1000, /*fill=*/false, kHead + 1000);
    EXPECT_TRUE(Exactly(std::vector<float>(dry.begin(), dry.begin() + 2 * static_cast<std::ptrdiff_t>(kHead)), 0));
    for (std::size_t i = 2 * kHead; i < dry.size(); ++i) ASSERT_EQ(dry[i], 0.0f) << i / 2;
    EXPECT_EQ(AudioEngine::Get().StreamUnderruns(), before + 1);
    EXPECT_NEAR(voice->Time(), static_cast<double>(kHead) / 48000.0, 1e-12);
    EXPECT_TRUE(voice->IsPlaying());
    // Filled again: on from where it stopped, exactly.
    EXPECT_TRUE(Exactly(Mix(5000), kHead));
    EXPECT_EQ(AudioEngine::Get().StreamUnderruns(), before + 1);

    // Off pitch there is no head to start on: the first unfilled block is silent at once.
    voice->Stop();
    Mix(kFade);
    voice->SetPitch(2.0f);
    voice->Play();
    EXPECT_EQ(Mix(1024, false), std::vector<float>(2048, 0.0f));
    EXPECT_EQ(AudioEngine::Get().StreamUnderruns(), before + 2);
    EXPECT_TRUE(Exactly(Mix(2048), 0, 2.0f));
}

TEST_F(AudioStreamTest, PausedTheStreamFadesOutHoldsItsPlaceAndFadesBackInFromThere) {
    voice->Play();
    Mix(30000);
    voice->Pause();
    const std::vector<float> fading = Mix(kFade + 2000);
    for (int k = 0; k < kFade; ++k)
        ASSERT_NEAR(fading[2 * static_cast<std::size_t>(k)],
                    Whole(30000 + static_cast<std::size_t>(k), 0) * static_cast<float>(kFade - 1 - k) / kFade, 1e-6)
            << k;
    for (std::size_t i = 2 * (kFade - 1); i < fading.size(); ++i) ASSERT_EQ(fading[i], 0.0f) << i / 2;
    const std::size_t held = 30000 + kFade;
    EXPECT_NEAR(voice->Time(), static_cast<double>(held) / 48000.0, 1e-12);
    // Paused longer than its ring holds: nothing is decoded away meanwhile.
    Mix(AudioStream::RingFrames * 2);
    voice->Resume();
    const std::vector<float> back = Mix(kFade + 40000);
    for (int k = 0; k < kFade; ++k)
        ASSERT_NEAR(back[2 * static_cast<std::size_t>(k)],
                    Whole(held + static_cast<std::size_t>(k), 0) * static_cast<float>(k + 1) / kFade, 1e-6)
            << k;
    EXPECT_TRUE(Exactly(back, held, 1.0f, kFade));
}

// Stopped mid-wave, the stream's sound falls away over one fade, from the frames it held
// next; played again, it starts over from the clip's first frame.
TEST_F(AudioStreamTest, StopFadesOutWhatTheStreamHeldNextAndAReplayStartsFromTheFirstFrame) {
    voice->Play();
    Mix(100000);
    voice->Stop();
    EXPECT_EQ(voice->Time(), 0.0);
    const std::vector<float> out = Mix(kFade + 100);
    for (int k = 0; k < kFade; ++k)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[2 * static_cast<std::size_t>(k) + static_cast<std::size_t>(c)],
                        Whole(100000 + static_cast<std::size_t>(k), c) * static_cast<float>(kFade - 1 - k) / kFade,
                        1e-6)
                << k;
    for (std::size_t i = 2 * (kFade - 1); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i / 2;

    voice->Play();
    EXPECT_TRUE(Exactly(Mix(50000), 0));
    // A play while it plays: the new sound from the start over the old one's fade.
    voice->Play();
    const std::vector<float> jump = Mix(kFade + 20000);
    for (int k = 0; k < kFade; ++k)
        ASSERT_NEAR(jump[2 * static_cast<std::size_t>(k)],
                    Whole(static_cast<std::size_t>(k), 0) +
                        Whole(50000 + static_cast<std::size_t>(k), 0) * static_cast<float>(kFade - 1 - k) / kFade,
                    1e-6)
            << k;
    EXPECT_TRUE(Exactly(jump, 0, 1.0f, kFade));
}

// Two voices on one streamed clip: each has its own stream and its own place in the clip.
TEST_F(AudioStreamTest, TwoVoicesOnOneClipEachStreamItFromTheirOwnPlace) {
    AudioVoice* second = speaker->AddComponent<AudioVoice>();
    second->SetClip(streamed);
    second->SetLoop(true);
    second->SetVolume(0.5f);
    voice->Play();
    Mix(frames - 10000);
    second->Play();
    const std::vector<float> out = Mix(40000);
    for (std::size_t i = 0; i < out.size() / 2; ++i)
        for (int c = 0; c < 2; ++c) {
            // Added up in the mix's order: the first voice, then the second.
            const float first = 0.0f + Whole(frames - 10000 + i, c);
            const float expected = first + Whole(i, c) * 0.5f;
            ASSERT_EQ(out[2 * i + static_cast<std::size_t>(c)], expected) << i;
        }
    EXPECT_NEAR(voice->Time(), 30000.0 / 48000.0, 1e-9);
    EXPECT_NEAR(second->Time(), 40000.0 / 48000.0, 1e-9);
}

// A volume or group change slides a streamed voice as any other.
TEST_F(AudioStreamTest, VolumeAndGroupChangesSlideAStreamedVoiceOverOneFade) {
    std::shared_ptr<Mixer> mixer = Mixer::Parse(R"({"master": {"name": "Master", "groups": [
        {"name": "Music", "exposedVolume": "VolumeMusic"}]}})", "Test");
    voice->SetOutput(mixer->FindMatchingGroups("Music").at(0));
    voice->Play();
    Mix(20000);
    voice->SetVolume(0.5f);
    mixer->SetFloat("VolumeMusic", -20.0f);  // a tenth
    const std::vector<float> out = Mix(kFade + 5000);
    for (int k = 0; k < kFade; ++k) {
        const double gain = 1.0 + (0.05 - 1.0) * (k + 1) / kFade;
        ASSERT_NEAR(out[2 * static_cast<std::size_t>(k)], Whole(20000 + static_cast<std::size_t>(k), 0) * gain, 1e-6)
            << k;
    }
    for (std::size_t i = kFade; i < out.size() / 2; ++i)
        ASSERT_NEAR(out[2 * i + 1], Whole(20000 + i, 1) * 0.05, 1e-6) << i;
}

// Frame-driven, as in headless runs: the runtime's frames fill the streams and mix them.
TEST_F(AudioStreamTest, TheFramesOfAHeadlessRunFillTheStreamsAsTheyMixThem) {
    const std::uint64_t before = AudioEngine::Get().StreamUnderruns();
    voice->Play();
    runtime.Step(60 * 12, 1.0 / 60.0);  // past the seam
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_NEAR(voice->Time(), 12.0 - static_cast<double>(frames) / 48000.0, 1.0 / 48000.0);
    EXPECT_EQ(AudioEngine::Get().StreamUnderruns(), before);
}

// The file went away after the clip was loaded: one error, the voice plays silence.
TEST_F(AudioStreamTest, AStreamWhoseFileCannotBeReadAnyMoreSaysSoOnceAndPlaysSilence) {
    testing::TempDir gone;
    const auto file = gone.Path() / "gone.ogg";
    std::filesystem::copy_file(File(), file);
    std::shared_ptr<AudioClip> clip = AudioClip::Load(file, {.streamIfLong = true});
    ASSERT_TRUE(clip && clip->Streamed());
    voice->SetClip(clip);
    std::filesystem::remove(file);
    LogCapture log;
    voice->Play();
    const std::vector<float> out = Mix(kHead + 20000);
    EXPECT_TRUE(Exactly(std::vector<float>(out.begin(), out.begin() + 2 * static_cast<std::ptrdiff_t>(kHead)), 0));
    for (std::size_t i = 2 * kHead; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i / 2;
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"[Audio] Cannot stream the clip " + file.string() +
                                       ": no such file; it plays silence"});
    EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(AudioStreamTest, AStreamHoldsItsRingNotTheClip) {
    voice->Play();
    Mix(1000);
    EXPECT_EQ(streamed->HeldBytes(), kHead * 2 * sizeof(std::int16_t));
    // The whole clip decoded: its every frame; streamed: the head, and each voice's ring.
    EXPECT_EQ(whole->HeldBytes(), frames * 2 * sizeof(std::int16_t));
    const std::shared_ptr<AudioStream> stream = AudioStream::Create(streamed);
    EXPECT_EQ(stream->HeldBytes(), AudioStream::RingFrames * 2 * sizeof(std::int16_t));
    EXPECT_LT(stream->HeldBytes() + streamed->HeldBytes(), whole->HeldBytes() / 10);
}

}  // namespace
}  // namespace quodra
