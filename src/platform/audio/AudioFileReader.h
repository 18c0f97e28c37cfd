// Reads a sound file as the engine plays it: interleaved stereo 16-bit samples at 48 kHz.
// OGG Vorbis goes through libvorbisfile, WAV through SDL; neither needs the audio device.
// A file at another rate or with other than one or two channels is converted (SDL's
// audio stream) and can only be decoded whole; an OGG Vorbis file at 48 kHz with one or
// two channels can also be read in pieces from any frame on, which streaming needs.
//
// Vorbis decodes to exactly the samples SDL_mixer made of the same file (both round
// libvorbis's floats to 16 bits the same way), so the clips sound as they always did.
//
// One reader belongs to one thread at a time; different readers run on different threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class AudioFileReader {
public:
    // The opened file, or null with the reason in why ("no such file", "truncated ...").
    // An OGG Vorbis file is checked whole for a cut-off end here: its last page must be
    // complete and end the stream.
    static std::unique_ptr<AudioFileReader> Open(const std::filesystem::path& file, std::string& why);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // True for OGG Vorbis at 48 kHz with one or two channels: Read and Seek work.
    bool Streamable() const;
    // Frames of a streamable file (its length at 48 kHz); 0 for the others until decoded.
    std::size_t Frames() const { return m_frames; }
    // Frames of the file as stored and its own rate and channels.
    int SourceRate() const { return m_rate; }
    int SourceChannels() const { return m_channels; }

    // Streamable files only. Up to frames frames from the position on into out (frames x 2
    // samples); fewer only at the end of the file. False with the reason on corrupt data.
    bool Read(std::int16_t* out, std::size_t frames, std::size_t& read, std::string& why);
    // Moves the position to frame (below Frames()), exactly.
    bool Seek(std::size_t frame, std::string& why);
    std::size_t Position() const { return m_position; }

    // The whole file from its start, written into out (sized once for a streamable file,
    // so that there is no second copy). cancel, when set, stops the decode early (false,
    // empty why). False with the reason when the data is corrupt or shorter than announced.
    bool DecodeAll(std::vector<std::int16_t>& out, std::string& why, const std::atomic<bool>* cancel = nullptr);

private:
    struct Vorbis;
    AudioFileReader() = default;
    bool DecodeWav(std::vector<std::int16_t>& out, std::string& why);
    bool DecodeConverted(std::vector<std::int16_t>& out, std::string& why, const std::atomic<bool>* cancel);

    std::filesystem::path m_file;
    std::unique_ptr<Vorbis> m_vorbis;  // null for WAV
    std::vector<std::uint8_t> m_wav;   // a WAV file, read whole
    std::vector<std::int16_t> m_mono;  // a mono file's samples before they are doubled
    std::size_t m_frames = 0;
    std::size_t m_position = 0;
    int m_rate = 0;
    int m_channels = 0;
};

}  // namespace quodra
