// The whole path from the sound manager to the device's samples, on SDL's disk driver:
// the device writes what it would play to a file, in real time, as 48 kHz stereo floats.
// Its own binary, so that the driver chosen through the environment stays its own.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/GameObject.h"
#include "services/SoundManager.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

constexpr double kToneSeconds = 0.15;

// Waiting for the device is the point here: it plays in real time, and done() turns true
// as it does.
template <class Done>
bool WaitUntil(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The sound manager's resources: one sound, "fx_tone", of these samples in the group "Effects".
bool WriteSoundResources(const testing::TempDir& dir, const std::vector<float>& tone) {
    dir.Write("SoundIds.json", R"({"Ids": ["fx_tone"]})");
    dir.Write("SoundGroupIds.json", R"({"Ids": ["Music", "Effects"]})");
    dir.Write("Mixer.json", R"({"master": {"name": "Master", "groups": [
        {"name": "Music", "exposedVolume": "VolumeMusic"},
        {"name": "Effects", "exposedVolume": "VolumeEffects"}]}})");
    dir.Write("SoundList.json",
              R"({"sounds": [{"id": "fx_tone", "clip": "audio/tone.wav", "soundGroup": "Effects"}]})");
    std::filesystem::create_directories(dir.Path() / "audio");
    return AudioFixtures::WriteWav(dir.Path() / "audio" / "tone.wav", tone, 48000, 2);
}

// The device, on SDL's disk driver writing to output.
::testing::AssertionResult OpenDisk(const std::filesystem::path& output) {
    if (setenv("SDL_AUDIODRIVER", "disk", 1) != 0 || setenv("SDL_DISKAUDIOFILE", output.c_str(), 1) != 0)
        return ::testing::AssertionFailure() << "cannot set the environment";
    std::string whyNot;
    if (!AudioDevice::Open(&whyNot)) return ::testing::AssertionFailure() << whyNot;
    if (AudioDevice::DriverName() != "disk")
        return ::testing::AssertionFailure() << "opened " << AudioDevice::DriverName() << ", not disk";
    return ::testing::AssertionSuccess();
}

// What the device wrote: interleaved stereo floats.
std::vector<float> ReadRecording(const std::filesystem::path& output) {
    std::ifstream file(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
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
    ASSERT_TRUE(WriteSoundResources(dir, AudioFixtures::Tone(440.0, kToneSeconds, 0.5f, 48000, 2)));
    ASSERT_TRUE(OpenDisk(output));

    {
        testing::TestRuntime runtime(dir.Path());
        SoundManager* sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        sound->m_soundList = SoundAsset::LoadList("SoundList");
        ASSERT_EQ(sound->m_soundList.size(), 1u);
        AudioClip::WaitUntilDecoded();
        runtime.Step();  // the scene starts the manager

        for (float volume : {1.0f, 0.0f, 0.5f}) {
            sound->SetGroupVolume("Effects", volume);
            AudioVoice* voice = sound->PlaySound("fx_tone");
            ASSERT_NE(voice, nullptr);
            ASSERT_TRUE(WaitUntil([voice] { return !voice->IsPlaying(); })) << "the device never finished the sound";
        }
    }
    AudioDevice::Close();

    const std::vector<float> samples = ReadRecording(output);
    ASSERT_FALSE(samples.empty());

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

// The wave of the fade cases rides on an offset, so that it is nowhere near zero: cutting it
// anywhere jumps by 0.1 or more, far above its own largest step from one frame to the next.
// Its last 50 ms fade out, so that its own end is no jump either.
std::vector<float> OffsetTone(double seconds) {
    std::vector<float> tone = AudioFixtures::Tone(440.0, seconds, 0.2f, 48000, 2);
    const std::size_t frames = tone.size() / 2;
    constexpr std::size_t kEnd = 2400;
    for (std::size_t f = 0; f < frames; ++f) {
        const float envelope = f + kEnd < frames ? 1.0f : static_cast<float>(frames - f) / kEnd;
        for (std::size_t c = 0; c < 2; ++c) tone[2 * f + c] = (tone[2 * f + c] + 0.3f) * envelope;
    }
    return tone;
}

constexpr std::size_t kFade = AudioEngine::FadeFrames;
constexpr std::size_t kSilentFrames = 4800;  // how long a fade case keeps the sound silenced, at least

// Stopping, pausing and muting the group of a sound mid-wave fade it out over the fade
// instead of cutting it; a resume or an unmute fades it back in where the voice then is.
TEST(AudioDiskTest, StoppingPausingAndMutingFadeTheWaveOutAndBackInWithoutAJump) {
    struct Case {
        const char* name;
        void (*silence)(SoundManager&);
        void (*restore)(SoundManager&);  // null: it stays silent
        bool holdsItsPlace;              // else the voice plays on unheard while silent
    };
    const Case cases[] = {
        {"stop", [](SoundManager& s) { s.StopSound("fx_tone"); }, nullptr, false},
        {"pause", [](SoundManager& s) { s.PauseSound("fx_tone"); }, [](SoundManager& s) { s.ResumeSound("fx_tone"); },
         true},
        {"mute group", [](SoundManager& s) { s.SetGroupVolume("Effects", 0.0f); },
         [](SoundManager& s) { s.SetGroupVolume("Effects", 1.0f); }, false},
    };
    testing::TempDir dir;
    ASSERT_TRUE(WriteSoundResources(dir, OffsetTone(0.5)));

    // One case's failure leaves the others to run.
    auto run = [&dir](const Case& c) {
        const std::filesystem::path output = dir.Path() / (std::string(c.name) + ".raw");
        ASSERT_TRUE(OpenDisk(output));
        std::vector<float> clip;  // as decoded, as the mix reads it
        std::size_t held = 0;     // frame of the clip where the pause held it
        {
            testing::TestRuntime runtime(dir.Path());
            SoundManager* sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
            sound->m_soundList = SoundAsset::LoadList("SoundList");
            ASSERT_EQ(sound->m_soundList.size(), 1u);
            AudioClip::WaitUntilDecoded();
            runtime.Step();
            clip = AudioFixtures::Floats(*sound->m_soundList[0].clip->Samples());
            AudioVoice* voice = sound->PlaySound("fx_tone");
            ASSERT_NE(voice, nullptr);
            ASSERT_TRUE(WaitUntil([voice] { return voice->Time() >= 0.1; }));
            c.silence(*sound);
            const std::uint64_t silenced = AudioEngine::Get().RenderedFrames();
            ASSERT_TRUE(
                WaitUntil([silenced] { return AudioEngine::Get().RenderedFrames() >= silenced + kSilentFrames; }));
            if (c.restore) {
                held = static_cast<std::size_t>(std::lround(voice->Time() * 48000.0));
                c.restore(*sound);
                ASSERT_TRUE(WaitUntil([voice] { return !voice->IsPlaying(); }));
            }
        }
        AudioDevice::Close();

        const std::vector<float> out = ReadRecording(output);
        const std::size_t frames = out.size() / 2;
        const std::size_t clipFrames = clip.size() / 2;
        ASSERT_GT(clipFrames, 1u);
        float largestStep = 0.0f;
        float peak = 0.0f;
        for (std::size_t i = 0; i < clip.size(); ++i) {
            peak = std::max(peak, std::abs(clip[i]));
            if (i >= 2) largestStep = std::max(largestStep, std::abs(clip[i] - clip[i - 2]));
        }
        // The fade itself moves the level by at most the peak over the fade in one frame.
        const float allowedStep = largestStep + peak / static_cast<float>(kFade);
        auto silent = [&out](std::size_t f) { return out[2 * f] == 0.0f && out[2 * f + 1] == 0.0f; };
        auto heard = [&out, &clip](std::size_t f, std::size_t clipFrame) {
            return std::abs(out[2 * f] - clip[2 * clipFrame]) <= 1e-6f &&
                   std::abs(out[2 * f + 1] - clip[2 * clipFrame + 1]) <= 1e-6f;
        };

        std::size_t first = 0;  // the play starts with the clip's first frame
        while (first < frames && silent(first)) ++first;
        ASSERT_LT(first, frames) << "nothing was heard";
        // After that first frame, no jump anywhere: not at the silencing, not at the return.
        for (std::size_t i = 2 * (first + 1); i < out.size(); ++i)
            ASSERT_LE(std::abs(out[i] - out[i - 2]), allowedStep)
                << "a jump at frame " << i / 2 - first << " of the play; the clip's largest step is " << largestStep;

        // Heard as recorded until the silencing, mid-wave...
        std::size_t changed = 0;
        while (changed < clipFrames && first + changed < frames && heard(first + changed, changed)) ++changed;
        ASSERT_GE(changed, 4800u) << "the sound changed before it was silenced";
        ASSERT_LT(changed, clipFrames - kSilentFrames);
        // ...then falling, and silent within the fade.
        std::size_t quiet = first + changed;
        for (float before = 1.0f; quiet < frames && !silent(quiet); ++quiet) {
            const float gain = out[2 * quiet] / clip[2 * (quiet - first)];
            ASSERT_LE(gain, before + 1e-6f) << "the fade rose at frame " << quiet - first;
            before = gain;
        }
        EXPECT_LE(quiet - (first + changed), kFade) << "the fade dragged on";
        std::size_t back = quiet;
        while (back < frames && silent(back)) ++back;
        if (!c.restore) {
            EXPECT_EQ(back, frames) << "the stopped sound was heard again";
            return;
        }
        ASSERT_LT(back, frames) << "the sound never came back";
        ASSERT_GE(back - quiet, kSilentFrames - kFade);
        // Paused: held where its fade ended. Muted: it played on unheard, in time.
        const std::size_t resumedAt = c.holdsItsPlace ? held : back - first;
        if (c.holdsItsPlace) {
            EXPECT_GE(held, changed);
            EXPECT_LE(held, changed + kFade);
        }
        ASSERT_LT(resumedAt + kFade, clipFrames);
        // Past its fade-in, the wave goes on as recorded from there to the end of the clip.
        for (std::size_t k = kFade; resumedAt + k < clipFrames; ++k)
            ASSERT_TRUE(heard(back + k, resumedAt + k)) << "frame " << k << " after the return";
        for (std::size_t f = back + clipFrames - resumedAt; f < frames; ++f)
            ASSERT_TRUE(silent(f)) << "heard after the end of the clip";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

// A loop long enough to be streamed, on an offset so that no frame of it is silent.
std::vector<float> OffsetLoop() {
    const auto frames = static_cast<std::size_t>((AudioClip::StreamAfterSeconds + 0.3) * 48000);
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * 220.0 * static_cast<double>(i) / 48000.0;
        samples[2 * i] = static_cast<float>(0.3 + 0.2 * std::sin(phase));
        samples[2 * i + 1] = static_cast<float>(-0.2 + 0.1 * std::cos(phase));
    }
    return samples;
}

// While the device plays in real time the stream thread keeps the ring ahead of it: what
// reaches the device is the clip decoded whole, sample for sample, through the head and
// on through the ring.
TEST(AudioDiskTest, StreamedMusicReachesTheDeviceSampleForSampleAsTheWholeClip) {
    testing::TempDir dir;
    dir.Write("SoundIds.json", R"({"Ids": ["music_loop"]})");
    dir.Write("SoundGroupIds.json", R"({"Ids": ["Music"]})");
    dir.Write("Mixer.json", R"({"master": {"name": "Master", "groups": [{"name": "Music"}]}})");
    dir.Write("SoundList.json", R"({"sounds": [{"id": "music_loop", "clip": "audio/loop.ogg", "soundGroup": "Music",
                                                "loop": true}]})");
    std::filesystem::create_directories(dir.Path() / "audio");
    ASSERT_TRUE(AudioFixtures::WriteOggVorbis(dir.Path() / "audio" / "loop.ogg", OffsetLoop(), 48000, 2));
    const std::shared_ptr<AudioClip> whole = AudioClip::Load(dir.Path() / "audio" / "loop.ogg");
    ASSERT_TRUE(whole);
    const std::filesystem::path output = dir.Path() / "device.raw";
    ASSERT_TRUE(OpenDisk(output));
    constexpr double kHeard = 1.5;  // seconds: the head, then the ring refilled twice over
    {
        testing::TestRuntime runtime(dir.Path());
        SoundManager* sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        sound->m_soundList = SoundAsset::LoadList("SoundList");
        ASSERT_EQ(sound->m_soundList.size(), 1u);
        AudioClip::WaitUntilDecoded();
        ASSERT_TRUE(sound->m_soundList[0].clip->Streamed());
        runtime.Step();
        AudioVoice* voice = sound->PlaySound("music_loop");
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(WaitUntil([voice] { return voice->Time() >= kHeard; }));
    }
    AudioDevice::Close();

    const std::vector<float> out = ReadRecording(output);
    const std::vector<float> clip = AudioFixtures::Floats(*whole->Samples());
    std::size_t first = 0;
    while (2 * first < out.size() && out[2 * first] == 0.0f && out[2 * first + 1] == 0.0f) ++first;
    const auto heard = static_cast<std::size_t>(kHeard * 48000);
    ASSERT_GE(out.size() / 2, first + heard) << "the recording is short";
    for (std::size_t i = 0; i < heard; ++i)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(out[2 * (first + i) + c], clip[2 * i + c]) << "frame " << i << " of the clip, channel " << c;
}

// Suspended, the device stops asking for the mix: the voice holds its place through the
// pause and plays on from there, and the device plays silence meanwhile.
TEST(AudioDiskTest, SuspendedTheDeviceMixesNothingAndTheSoundGoesOnFromWhereItWas) {
    testing::TempDir dir;
    const std::vector<float> tone = OffsetTone(0.5);
    ASSERT_TRUE(WriteSoundResources(dir, tone));
    const std::filesystem::path output = dir.Path() / "device.raw";
    ASSERT_TRUE(OpenDisk(output));
    std::uint64_t silentFrames = 0;
    {
        testing::TestRuntime runtime(dir.Path());
        SoundManager* sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
        sound->m_soundList = SoundAsset::LoadList("SoundList");
        AudioClip::WaitUntilDecoded();
        runtime.Step();
        AudioVoice* voice = sound->PlaySound("fx_tone");
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(WaitUntil([voice] { return voice->Time() >= 0.1; }));
        AudioDevice::SetSuspended(true);
        const std::uint64_t rendered = AudioEngine::Get().RenderedFrames();
        const double heldAt = voice->Time();
        // The device goes on writing its silence: wait for a good stretch of it.
        const std::uintmax_t size = std::filesystem::file_size(output);
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(output) > size + 8 * 9600; }));
        EXPECT_EQ(AudioEngine::Get().RenderedFrames(), rendered);
        EXPECT_EQ(voice->Time(), heldAt);
        silentFrames = (std::filesystem::file_size(output) - size) / 8;
        AudioDevice::SetSuspended(false);
        ASSERT_TRUE(WaitUntil([voice] { return !voice->IsPlaying(); }));
    }
    AudioDevice::Close();

    // Heard as recorded from its start to its end, with a silent stretch somewhere between.
    const std::vector<float> out = ReadRecording(output);
    const std::vector<Segment> segments = Segments(out, 256);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_GE(segments[1].first - (segments[0].first + segments[0].frames), silentFrames - 2 * 1024);
    std::vector<float> heard;
    for (const Segment& s : segments)
        heard.insert(heard.end(), out.begin() + static_cast<std::ptrdiff_t>(2 * s.first),
                     out.begin() + static_cast<std::ptrdiff_t>(2 * (s.first + s.frames)));
    const std::shared_ptr<AudioClip> decoded = AudioClip::Load(dir.Path() / "audio" / "tone.wav");
    ASSERT_TRUE(decoded);
    const std::vector<float> clip = AudioFixtures::Floats(*decoded->Samples());
    // The tone ends on a fade to silence: its last frames may read as silent.
    ASSERT_LE(heard.size(), clip.size());
    ASSERT_GE(heard.size() + 2 * 2400, clip.size());
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], clip[i]) << "frame " << i / 2;
}

}  // namespace
}  // namespace quodra
