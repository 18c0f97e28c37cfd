// A sound to play: decoded once into memory as interleaved stereo 16-bit samples at the
// engine's 48 kHz, or, for a long loop, streamed from its file while it plays (see
// AudioStream), with only its first moments kept in memory. OGG Vorbis and WAV files are
// read by AudioFileReader, which needs no audio device; a clip can also be made from samples.
//
// Loading: Load decodes on the calling thread. LoadAsync returns at once with a clip that
// decodes on the audio decode threads (AudioDecodePool): it is Decoding until then, then
// Ready, or Failed after one error line naming the file and the reason (it stays silent).
// WaitUntilDecoded blocks until every clip asked for so far is done.
//
// Which clips stream: those loaded with streamIfLong (the sound list asks it for looping
// sounds) that last longer than StreamAfterSeconds and are OGG Vorbis at 48 kHz with one
// or two channels, as the baked music is. Every other clip is decoded whole.
//
// A voice that plays a whole clip at another pitch uses the clip resampled to that pitch;
// each resampled copy is made once, on first use, and kept (up to MaxPitchCopies of
// them), so replaying at a pitch already used allocates nothing. A streamed clip is
// resampled by each stream as it plays, with the same arithmetic.
//
// Threads: the main thread, except that a decode thread finishes the clip; what the
// clip holds once it is ready never changes (the pitch copies are the main thread's).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quodra {

// How a clip is loaded.
struct AudioClipSettings {
    bool streamIfLong = false;  // stream the clip when it qualifies (see AudioClip)
};

class AudioClip {
public:
    using SampleBuffer = std::vector<std::int16_t>;
    enum class Status : std::uint8_t { Decoding, Ready, Failed };

    using LoadSettings = AudioClipSettings;
    // Seconds a clip must last, past which a clip loaded with streamIfLong is streamed.
    static constexpr double StreamAfterSeconds = 10.0;
    // Frames of a streamed clip kept in memory from its start (0.17 s), so that a play
    // from the start sounds at once while its stream fills.
    static constexpr std::size_t HeadFrames = 8192;

    // The decoded file, or null after one error naming the file and the reason.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, LoadSettings settings = {});
    // A clip that decodes on the decode threads; null (after the error) only when there
    // is no such file.
    static std::shared_ptr<AudioClip> LoadAsync(const std::filesystem::path& file, LoadSettings settings = {});
    // Blocks until every clip that LoadAsync started is ready or has failed.
    static void WaitUntilDecoded();

    // A clip of interleaved stereo samples at 48 kHz, -1 to 1 (rounded to 16 bits; an
    // odd last sample is dropped).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& interleavedStereo);
    static std::shared_ptr<AudioClip> FromPcm(std::string name, SampleBuffer interleavedStereo);

    ~AudioClip();

    const std::string& Name() const { return m_name; }
    const std::filesystem::path& File() const { return m_file; }
    Status GetStatus() const { return m_status.load(std::memory_order_acquire); }
    bool IsReady() const { return GetStatus() == Status::Ready; }
    bool IsDecoding() const { return GetStatus() == Status::Decoding; }
    bool Streamed() const { return IsReady() && m_streamed; }

    // 0 until ready.
    std::size_t Frames() const { return IsReady() ? m_frames : 0; }
    double Length() const;  // seconds

    // The whole clip's samples played at pitch (1: as recorded; 2: an octave up, half as
    // long); a pitch that is not a positive number gives them as recorded. Null while the
    // clip decodes, when it failed, and for a streamed clip.
    static constexpr std::size_t MaxPitchCopies = 8;
    std::shared_ptr<const SampleBuffer> Samples(float pitch = 1.0f);
    // Number of pitches held besides 1.
    std::size_t PitchCopies() const { return m_pitchCopies.size(); }

    // A streamed clip's first frames (up to HeadFrames), interleaved; empty otherwise.
    const SampleBuffer& Head() const;

    // Bytes of samples the clip holds: the whole clip and its pitch copies, or the head.
    std::size_t HeldBytes() const;

    // Frames of the clip played at pitch: the length of its resampled copy.
    static std::size_t FramesAtPitch(std::size_t frames, float pitch);
    // A sample of a pitch copy between a and b, t (0-1) of the way: the one arithmetic
    // that copies and streams share.
    static std::int16_t Interpolate(std::int16_t a, std::int16_t b, float t);
    static float ToFloat(std::int16_t sample) { return static_cast<float>(sample) * (1.0f / 32768.0f); }
    static std::int16_t FromFloat(float sample);

private:
    AudioClip(std::string name, std::filesystem::path file);
    void Decode(LoadSettings settings, const std::atomic<bool>* cancel);
    void Finish(SampleBuffer samples, std::size_t frames, bool streamed);

    std::string m_name;
    std::filesystem::path m_file;  // empty for a clip made from samples
    std::atomic<Status> m_status{Status::Decoding};
    // Written once, before the status turns Ready.
    std::shared_ptr<const SampleBuffer> m_samples;  // the whole clip, or a streamed clip's head
    std::size_t m_frames = 0;
    bool m_streamed = false;
    // Main thread: the pitch copies, oldest first; the oldest goes first.
    std::vector<std::pair<float, std::shared_ptr<const SampleBuffer>>> m_pitchCopies;
};

}  // namespace quodra
