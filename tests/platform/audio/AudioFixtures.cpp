/*
 * Makes the audio tests' input and measures their output. A test builds interleaved float samples,
 * writes them as 16-bit PCM or Ogg Vorbis for the engine to decode, and then compares what was
 * played with the decoded clip or by its level. The functions share no state, and counts of floats
 * cover all channels together, so a stereo frame counts as two.
 */
#include "platform/audio/AudioFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace quodra::testing {
namespace {

// Shifts the bytes out lowest first, so the file is the same whatever the host's byte order:
// 0x1234 in 2 bytes gives 34 12.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<float> AudioFixtures::Tone(double frequency, double seconds, float amplitude, int sampleRate,
                                       int channels) {
    // The fraction of a frame is dropped; 0.5 s at 48000 is 24000 frames, or 48000 floats in
    // stereo.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const auto value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * t));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

bool AudioFixtures::WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
                             int channels) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    // The sizes stand ahead of the samples in the file, so they are worked out first, at two bytes
    // a sample.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format block with its header
    // and 8 for the data header make 36.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);  // size of the format block
    PutLe(out, 1, 2);   // PCM
    PutLe(out, static_cast<std::uint32_t>(channels), 2);
    PutLe(out, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second, then bytes per frame: 192000 and 4 for 48 kHz stereo.
    PutLe(out, static_cast<std::uint32_t>(sampleRate * channels * 2), 4);
    PutLe(out, static_cast<std::uint32_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (float s : samples) {
        // Clamped first, as a louder sample would not fit 16 bits. 0.5 becomes 16384, which Floats
        // turns back into exactly 0.5.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLe(out, static_cast<std::uint16_t>(value), 2);
    }
    return static_cast<bool>(out);
}

bool AudioFixtures::WriteOggVorbis(const std::filesystem::path& file, const std::vector<float>& samples,
                                   int sampleRate, int channels) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, 0.5f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&out, &page] {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    // A Vorbis stream opens with these three packets in this order; flushing them makes the audio
    // start on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 1024;
    // Moves every block the encoder has ready into packets, and full pages into the file.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage();
            }
        }
    };
    for (std::size_t start = 0; start < frames; start += kChunk) {
        const std::size_t count = std::min(kChunk, frames - start);
        // The encoder wants one array per channel, so the interleaved samples are split here.
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    // The encoder holds samples back until it knows the end; without this second pass the tail
    // would be lost.
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    // The encoder state refers to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out);
}

// Counts floats, not frames; none at all gives 0 instead of a division by zero.
double AudioFixtures::Rms(const float* samples, std::size_t count) {
    if (count == 0) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

std::vector<float> AudioFixtures::Floats(const std::vector<std::int16_t>& samples) {
    std::vector<float> floats(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0f;
    return floats;
}

}  // namespace quodra::testing
