// Sound files for tests, made on the spot: generated tones written as 16-bit PCM WAV or
// as OGG Vorbis (through libvorbisenc), so no audio file is shipped with the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quodra::testing {

class AudioFixtures {
public:
    // A sine tone, interleaved, the same on every channel. Amplitude 0-1, seconds.
    static std::vector<float> Tone(double frequency, double seconds, float amplitude, int sampleRate, int channels);

    // Writes interleaved samples (-1 to 1). False if the file cannot be written.
    static bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
                         int channels);
    static bool WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
                               int channels);

    // Root mean square of every sample.
    static double Rms(const float* samples, std::size_t count);

    // 16-bit samples as the mix reads them: s / 32768.
    static std::vector<float> Floats(const std::vector<std::int16_t>& samples);
};

}  // namespace quodra::testing
