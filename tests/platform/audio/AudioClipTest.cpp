/*
 * Checks clips from loading to resampling: what a file decodes to, how a bad file is reported,
 * when a long clip is streamed, and how copies at other pitches are made and kept. The loading
 * tests write their sound files into a temporary folder and often use a direct Load as the
 * reference for LoadAsync. Decoding runs on other threads, so these tests wait for it before
 * reading results or logs, and hold it back where the pending state itself is checked. The
 * resampling tests build clips from samples in memory, with values small enough to work out by
 * hand.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioFixtures.h"
#include "platform/audio/DecodeHold.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::AudioFixtures;

// Clips decode without any audio device.
class AudioClipLoadTest : public ::testing::Test {
protected:
    void SetUp() override { AudioDevice::Close(); }

    std::filesystem::path WriteOgg(const std::string& name, double seconds, int channels = 2) {
        const auto file = dir.Path() / name;
        EXPECT_TRUE(AudioFixtures::WriteOggVorbis(file, AudioFixtures::Tone(330.0, seconds, 0.4f, 48000, channels),
                                                  48000, channels));
        return file;
    }

    testing::TempDir dir;
};

// Root mean square of one channel of interleaved stereo: it starts at the channel's index and
// steps over the other channel's samples. Without samples it gives 0 instead of dividing by zero.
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
    // 0.25 s at 48000 frames a second is 12000 frames, whatever the file's own rate; the 48 frames
    // of slack are one millisecond.
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 12000.0, 48.0);
    EXPECT_NEAR(clip->Length(), 0.25, 0.001);
    const std::vector<float> samples = AudioFixtures::Floats(*clip->Samples());
    // A sine's RMS is its peak divided by the square root of two, here about 0.354. A wrong gain
    // in the resampling or the change to stereo would show against it.
    const double sine = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(ChannelRms(samples, 0), sine, sine * 0.02);
    EXPECT_NEAR(ChannelRms(samples, 1), sine, sine * 0.02);
    // Both sides have to be the same mono signal exactly, not merely equally loud.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) ASSERT_EQ(samples[i], samples[i + 1]) << i;
}

// A 16-bit WAV at the engine's own rate is taken as it is, sample for sample.
TEST_F(AudioClipLoadTest, AStereoWavAt48kHzKeepsItsSamplesExactly) {
    const auto file = dir.Path() / "tone.wav";
    const std::vector<float> tone = AudioFixtures::Tone(440.0, 0.1, 0.5f, 48000, 2);
    ASSERT_TRUE(AudioFixtures::WriteWav(file, tone, 48000, 2));
    std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
    ASSERT_TRUE(clip);
    const AudioClip::SampleBuffer& samples = *clip->Samples();
    ASSERT_EQ(samples.size(), tone.size());
    // A sample of 0.5 would be 16383.5 on this scale, and lround takes it to 16384, away from
    // zero.
    for (std::size_t i = 0; i < tone.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<std::int16_t>(std::lround(tone[i] * 32767.0f))) << i;
}

TEST_F(AudioClipLoadTest, AnOggVorbisFileDecodesToItsToneAndLength) {
    // Vorbis is lossy, so length and loudness are compared within a tolerance, not sample by
    // sample. The mono file is measured on both sides, since clips hold stereo.
    for (const int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        const auto file = dir.Path() / "tone.ogg";
        const std::vector<float> tone = AudioFixtures::Tone(660.0, 0.5, 0.5f, 48000, channels);
        ASSERT_TRUE(AudioFixtures::WriteOggVorbis(file, tone, 48000, channels));
        std::shared_ptr<AudioClip> clip = AudioClip::Load(file);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->Length(), 0.5, 0.002);
        const std::vector<float> samples = AudioFixtures::Floats(*clip->Samples());
        const double sine = 0.5 / std::sqrt(2.0);
        EXPECT_NEAR(ChannelRms(samples, 0), sine, sine * 0.03);
        EXPECT_NEAR(ChannelRms(samples, 1), sine, sine * 0.03);
    }
}

// A copy of the file's first keep bytes.
std::filesystem::path CutCopy(const std::filesystem::path& source, const std::filesystem::path& target,
                              std::size_t keep) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(target, keep);
    return target;
}

// Its audio, past the headers, overwritten in the middle.
std::filesystem::path DamagedCopy(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    // Opened for reading as well, because opening for writing alone would empty the copy.
    std::fstream file(target, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(target) * 3 / 4));
    const std::string noise(2000, '\x5a');
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    return target;
}

// Whichever way it is loaded, a file that cannot be read costs one error line naming it
// and the reason, and the sound stays silent: Load gives nothing, LoadAsync a clip that
// has failed.
TEST_F(AudioClipLoadTest, AFileThatCannotBeReadGivesOneErrorNamingItAndNoSound) {
    const auto tone = WriteOgg("tone.ogg", 3.0);
    const std::uintmax_t size = std::filesystem::file_size(tone);
    const auto folder = dir.Path() / "folder.ogg";
    std::filesystem::create_directory(folder);
    struct Case {
        std::filesystem::path file;
        std::string reasonStart;
    };
    // Only the start of each reason is fixed, so details that follow, such as what a decoder
    // reports, are free to differ. A folder counts as no such file even with a sound file's
    // ending. Losing just the last byte is enough for a file to be called truncated.
    const Case cases[] = {
        {dir.Path() / "missing.ogg", "no such file"},
        {folder, "no such file"},
        {dir.Write("garbage.wav", "RIFF this is no wave at all, only text"), "not a readable OGG Vorbis or WAV file ("},
        {dir.Write("text.ogg", "Just some words, no sound."),
         "not a readable OGG Vorbis or WAV file (it starts neither as OGG nor as WAV)"},
        {dir.Write("tiny.ogg", "Og"), "not a readable OGG Vorbis or WAV file (it is shorter than any sound file)"},
        {CutCopy(tone, dir.Path() / "headers.ogg", 60), "not a readable OGG Vorbis or WAV file ("},
        {CutCopy(tone, dir.Path() / "half.ogg", static_cast<std::size_t>(size / 2)), "truncated: "},
        {CutCopy(tone, dir.Path() / "short.ogg", static_cast<std::size_t>(size - 1)), "truncated: "},
        {DamagedCopy(tone, dir.Path() / "damaged.ogg"), "corrupt data at frame "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string start = "[Audio] Cannot load the clip " + c.file.string() + ": " + c.reasonStart;
        // A failed ASSERT leaves only this lambda: it keeps entries[0] from being read when the
        // log is empty, and the loop goes on with the next check.
        auto expectOneError = [&start](const LogCapture& log) {
            const std::vector<LogEntry> entries = log.Entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].level, LogLevel::Error);
            EXPECT_EQ(entries[0].message.substr(0, start.size()), start) << entries[0].message;
        };
        {
            // This capture ends with its block, so each way of loading is held to one error of its
            // own.
            LogCapture log;
            EXPECT_EQ(AudioClip::Load(c.file), nullptr);
            expectOneError(log);
        }
        LogCapture log;
        std::shared_ptr<AudioClip> clip = AudioClip::LoadAsync(c.file, {.streamIfLong = true});
        // The error may come from a decode thread, so the log is complete only after this wait.
        AudioClip::WaitUntilDecoded();
        expectOneError(log);
        if (!clip) continue;  // no such file: known at once
        EXPECT_EQ(clip->GetStatus(), AudioClip::Status::Failed);
        EXPECT_EQ(clip->Samples(), nullptr);
        EXPECT_EQ(clip->Frames(), 0u);
    }
    // The file it was cut from was fine.
    LogCapture log;
    EXPECT_TRUE(AudioClip::Load(tone));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioClipLoadTest, ALoadedClipDecodesOnADecodeThreadAndIsReadyOnceDecoded) {
    const auto file = WriteOgg("tone.ogg", 0.3);
    const std::shared_ptr<AudioClip> direct = AudioClip::Load(file);
    ASSERT_TRUE(direct);
    std::shared_ptr<AudioClip> clip;
    {
        // While the hold lives the clip stays undecoded, so its pending state can be checked
        // without a race. The block has to end before WaitUntilDecoded, which waits for that same
        // decode.
        testing::DecodeHold hold;
        clip = AudioClip::LoadAsync(file);
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip->IsDecoding());
        EXPECT_EQ(clip->Frames(), 0u);
        EXPECT_EQ(clip->Length(), 0.0);
        EXPECT_EQ(clip->Samples(), nullptr);
        EXPECT_EQ(clip->HeldBytes(), 0u);
    }
    AudioClip::WaitUntilDecoded();
    ASSERT_TRUE(clip->IsReady());
    EXPECT_FALSE(clip->Streamed());
    EXPECT_EQ(clip->Name(), "tone.ogg");
    EXPECT_EQ(clip->Frames(), direct->Frames());
    EXPECT_EQ(*clip->Samples(), *direct->Samples());
    // Each frame takes four bytes, two channels of 16 bits, so 0.3 s is about 57600 bytes.
    EXPECT_EQ(clip->HeldBytes(), direct->Frames() * 2 * sizeof(std::int16_t));
}

// Streamed: a looping sound's clip longer than the threshold, in the format the baked
// music has. Everything else is decoded whole.
TEST_F(AudioClipLoadTest, ALongClipLoadedForALoopIsStreamedAndEverythingElseDecodedWhole) {
    // Half a second on either side of the threshold keeps small differences in decoded length from
    // deciding a case.
    const double over = AudioClip::StreamAfterSeconds + 0.5;
    const auto longStereo = WriteOgg("long.ogg", over);
    const auto longMono = WriteOgg("long-mono.ogg", over, 1);
    const auto shorter = WriteOgg("shorter.ogg", AudioClip::StreamAfterSeconds - 0.5);
    const auto longWav = dir.Path() / "long.wav";
    ASSERT_TRUE(AudioFixtures::WriteWav(longWav, AudioFixtures::Tone(330.0, over, 0.4f, 48000, 2), 48000, 2));
    const auto longAt44k = dir.Path() / "long-44k.ogg";
    ASSERT_TRUE(
        AudioFixtures::WriteOggVorbis(longAt44k, AudioFixtures::Tone(330.0, over, 0.4f, 44100, 2), 44100, 2));
    struct Case {
        std::filesystem::path file;
        bool streamIfLong;
        bool streamed;
    };
    // The first two cases stream, stereo and mono alike. Each of the others lacks one condition:
    // the loop, the length, the OGG format or the 48 kHz rate.
    const Case cases[] = {
        {longStereo, true, true},  {longMono, true, true},  {longStereo, false, false},
        {shorter, true, false},    {longWav, true, false},  {longAt44k, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + (c.streamIfLong ? ", for a loop" : ""));
        const std::shared_ptr<AudioClip> whole = AudioClip::Load(c.file);
        ASSERT_TRUE(whole);
        std::shared_ptr<AudioClip> clip = AudioClip::LoadAsync(c.file, {.streamIfLong = c.streamIfLong});
        AudioClip::WaitUntilDecoded();
        ASSERT_TRUE(clip->IsReady());
        EXPECT_EQ(clip->Streamed(), c.streamed);
        // A streamed clip still knows its full length, although only its head is in memory.
        EXPECT_EQ(clip->Frames(), whole->Frames());
        if (!c.streamed) {
            EXPECT_EQ(*clip->Samples(), *whole->Samples());
            EXPECT_TRUE(clip->Head().empty());
            continue;
        }
        // In memory: only the head, the clip's first frames.
        EXPECT_EQ(clip->Samples(), nullptr);
        const std::vector<std::int16_t>& all = *whole->Samples();
        // Each frame is two samples, hence the factor 2. It holds for the mono file too, because
        // its decoded samples are stereo.
        EXPECT_EQ(clip->Head(), std::vector<std::int16_t>(all.begin(), all.begin() + AudioClip::HeadFrames * 2));
        EXPECT_EQ(clip->HeldBytes(), AudioClip::HeadFrames * 2 * sizeof(std::int16_t));
    }
}

TEST_F(AudioClipLoadTest, WaitingForTheDecodesWaitsForEveryClipAskedFor) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    {
        // Held until all six are asked for; otherwise an early clip could be ready before the loop
        // checks that it is decoding.
        testing::DecodeHold hold;
        for (int i = 0; i < 6; ++i) clips.push_back(AudioClip::LoadAsync(WriteOgg(std::to_string(i) + ".ogg", 0.2)));
        for (const auto& clip : clips) EXPECT_TRUE(clip->IsDecoding());
    }
    AudioClip::WaitUntilDecoded();
    for (const auto& clip : clips) EXPECT_TRUE(clip->IsReady()) << clip->Name();
}

// Frame i holds 2i units of 1/32768 on the left and -2i on the right: exact in 16 bits,
// and so are the halfway points a pitch of 0.5 makes.
std::shared_ptr<AudioClip> Ramp(int frames) {
    // Values stay within 16 bits up to 16384 frames, where the last one holds 32766 and -32766.
    AudioClip::SampleBuffer samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(2 * i));
        samples.push_back(static_cast<std::int16_t>(-2 * i));
    }
    return AudioClip::FromPcm("ramp", samples);
}

std::vector<int> Left(const AudioClip::SampleBuffer& samples) {
    std::vector<int> left;
    for (std::size_t i = 0; i < samples.size(); i += 2) left.push_back(samples[i]);
    return left;
}

TEST(AudioClipTest, APitchResamplesTheClipBetweenItsFrames) {
    std::shared_ptr<AudioClip> clip = Ramp(11);
    EXPECT_EQ(Left(*clip->Samples(1.0f)), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(Left(*clip->Samples(2.0f)), (std::vector<int>{0, 4, 8, 12, 16, 20}));
    // Pitch 3 reads frames 0, 3, 6 and 9. The next would be 12, past the last frame, 10, so frame
    // 10 itself is not heard.
    EXPECT_EQ(Left(*clip->Samples(3.0f)), (std::vector<int>{0, 6, 12, 18}));
    const AudioClip::SampleBuffer slow = *clip->Samples(0.5f);
    ASSERT_EQ(slow.size(), 42u);
    // Ten steps between 11 frames become twenty at half the pitch, and the last frame adds one: 21
    // frames, or 42 samples.
    EXPECT_EQ(AudioClip::FramesAtPitch(11, 0.5f), 21u);
    // Output frame i lies at source frame i / 2, whose left value is 2 * (i / 2) = i.
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(slow[2 * i], static_cast<int>(i)) << i;
        EXPECT_EQ(slow[2 * i + 1], -static_cast<int>(i)) << i;
    }
    // Between two 16-bit values, the nearest one; halfway, the one away from zero.
    std::shared_ptr<AudioClip> step = AudioClip::FromPcm("step", {0, 0, 3, -3, 4, -4});
    // Halfway from 0 to 3 is 1.5, which gives 2, and halfway from 3 to 4 is 3.5, which gives 4;
    // the right side mirrors both. At a quarter of the pitch, 0.75 gives 1 and 2.25 gives 2.
    EXPECT_EQ(*step->Samples(0.5f), (AudioClip::SampleBuffer{0, 0, 2, -2, 3, -3, 4, -4, 4, -4}));
    EXPECT_EQ(*step->Samples(0.25f), (AudioClip::SampleBuffer{0, 0, 1, -1, 2, -2, 2, -2, 3, -3, 3, -3, 4, -4, 4, -4, 4,
                                                              -4}));
}

TEST(AudioClipTest, EachPitchIsResampledOnceAndTheOldestCopyGoesFirst) {
    std::shared_ptr<AudioClip> clip = Ramp(100);
    const auto first = clip->Samples(1.5f);
    // Comparing the pointers, not the contents, proves that the same copy came back. Pitch 1
    // returns the clip's own samples and makes no copy, so the count stays at 1.
    EXPECT_EQ(clip->Samples(1.5f), first);
    EXPECT_EQ(clip->Samples(1.0f), clip->Samples());
    EXPECT_EQ(clip->PitchCopies(), 1u);
    // Starts at 1 because the copy for 1.5 already fills one place.
    for (int i = 1; i < static_cast<int>(AudioClip::MaxPitchCopies); ++i)
        clip->Samples(2.0f + 0.1f * static_cast<float>(i));
    EXPECT_EQ(clip->PitchCopies(), AudioClip::MaxPitchCopies);
    // This use comes just before the limit is passed and does not save the copy: the order of
    // making decides, not the last use.
    EXPECT_EQ(clip->Samples(1.5f), first);
    clip->Samples(3.0f);  // one more: 1.5 was made first and goes
    EXPECT_EQ(clip->PitchCopies(), AudioClip::MaxPitchCopies);
    // The test still holds the old buffer, so its address cannot be used again and a different
    // pointer proves a new copy. The next line checks that its samples are the same.
    EXPECT_NE(clip->Samples(1.5f), first);
    EXPECT_EQ(*clip->Samples(1.5f), *first);
}

TEST(AudioClipTest, AClipFromSamplesKeepsWholeFramesRoundedTo16Bits) {
    std::shared_ptr<AudioClip> clip = AudioClip::FromSamples("odd", {0.5f, -0.25f, 0.3f});
    // Three samples make one stereo frame and a half, and the half is dropped. The rest scale by
    // 32768: 0.5 gives 16384 and -0.25 gives -8192.
    EXPECT_EQ(clip->Frames(), 1u);
    EXPECT_EQ(*clip->Samples(), (AudioClip::SampleBuffer{16384, -8192}));
    EXPECT_EQ(AudioClip::FromSamples("empty", {})->Samples(2.0f)->size(), 0u);
    // A negative pitch gives the clip's own samples, not a resampled copy.
    EXPECT_EQ(clip->Samples(-1.0f), clip->Samples());
    // Rounded to the nearest step, and held within 16 bits.
    EXPECT_EQ(*AudioClip::FromSamples("edges", {1.0f, -1.0f, 2.0f, -2.0f, 0.3f / 32768.0f, 0.7f / 32768.0f})->Samples(),
              (AudioClip::SampleBuffer{32767, -32768, 32767, -32768, 0, 1}));
}

}  // namespace
}  // namespace quodra
