// A sound decoded once into memory: interleaved stereo floats at the engine's 48 kHz,
// whatever the file held. OGG Vorbis and WAV files are read through SDL_mixer, which
// needs the audio device to be open (AudioDevice); a clip can also be made from samples.
//
// A voice that plays at another pitch uses the clip resampled to that pitch; each
// resampled copy is made once, on first use, and kept (up to MaxPitchCopies of them), so
// replaying at a pitch already used allocates nothing. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quodra {

class AudioClip {
public:
    using SampleBuffer = std::vector<float>;

    // The decoded file, or null after one error naming the file and the reason.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);

    // A clip of interleaved stereo samples at 48 kHz (an odd last sample is dropped).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, SampleBuffer interleavedStereo);

    const std::string& Name() const { return m_name; }
    std::size_t Frames() const { return m_samples[0].second->size() / 2; }
    double Length() const;  // seconds

    // The clip's samples played at pitch (1: as recorded; 2: an octave up, half as long).
    // A pitch that is not a positive number gives them as recorded.
    static constexpr std::size_t MaxPitchCopies = 8;
    std::shared_ptr<const SampleBuffer> Samples(float pitch = 1.0f);

    // Number of pitches held besides 1.
    std::size_t PitchCopies() const { return m_samples.size() - 1; }

private:
    AudioClip(std::string name, SampleBuffer samples);

    std::string m_name;
    // Entry 0 is pitch 1; the others are kept oldest first and the oldest goes first.
    std::vector<std::pair<float, std::shared_ptr<const SampleBuffer>>> m_samples;
};

}  // namespace quodra
