/*
 * Turns a sound file into samples along one of three paths, picked by what Open finds in it. WAV
 * is only recognised there and goes through DecodeWav in one go; streamable Vorbis runs through
 * Seek and Read, which DecodeAll calls in a loop; other Vorbis goes through DecodeConverted. Read
 * and Seek share m_position, which follows the decoder's own position so that a needless seek can
 * be skipped. Failures come back as a false or null result with a sentence in why, and a cancelled
 * decode as false with why empty.
 */
#include "platform/audio/AudioFileReader.h"

#include "platform/audio/AudioEngine.h"

#include <SDL.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace quodra {
namespace {

// ov_read is told to write samples in the machine's own byte order, so its bytes can be used
// directly as int16_t.
constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
// The largest OGG page: header, 255 lacing values and 255 segments of 255 bytes.
constexpr std::size_t kMaxPage = 27 + 255 + 255 * 255;
constexpr std::size_t kChunkFrames = 4096;  // how much a whole decode reads between checks of its cancel flag

// The text is a clause without capital or full stop, because callers put it after a colon or
// inside parentheses. A code that is not listed keeps its number, so the log still tells such
// failures apart.
std::string VorbisReason(long code) {
    switch (code) {
        case OV_EREAD: return "a read from the file failed";
        case OV_ENOTVORBIS: return "it holds no Vorbis audio";
        case OV_EVERSION: return "its Vorbis version is not known";
        case OV_EBADHEADER: return "its Vorbis headers are damaged";
        case OV_HOLE: return "a gap in its data";
        case OV_EBADLINK: return "a damaged link in its stream";
        case OV_ENOSEEK: return "it cannot be searched";
        default: return "the Vorbis decoder failed (" + std::to_string(code) + ")";
    }
}

std::string Unreadable(const std::string& detail) { return "not a readable OGG Vorbis or WAV file (" + detail + ")"; }

// A file cut short loses its last page, or the end of it: the last whole page must end
// both the file and the stream. Reads at most the last two pages' worth of bytes.
std::optional<std::string> CheckOggEnd(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return "its size cannot be read";
    // Two pages of the largest size, 2 x 65307 bytes, are enough wherever the window starts: at
    // worst it begins just inside one page, and the whole page after it still fits. A smaller file
    // is read from its start.
    const std::size_t window = static_cast<std::size_t>(std::min<std::uintmax_t>(size, 2 * kMaxPage));
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - window));
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(window));
    in.read(buffer, static_cast<std::streamsize>(window));
    // ogg_sync_clear has to run on every way out from here on, as the sync state owns the buffer.
    if (static_cast<std::size_t>(in.gcount()) != window) {
        ogg_sync_clear(&sync);
        return "a read from the file failed";
    }
    ogg_sync_wrote(&sync, static_cast<long>(window));
    ogg_page page;
    std::size_t at = 0;
    std::size_t lastEnd = 0;
    bool ends = false;
    bool any = false;
    // Whole pages (their checksums match) are counted; skipped bytes resynchronise.
    while (const long step = ogg_sync_pageseek(&sync, &page)) {
        // ogg_sync_pageseek returns the size of a whole page, or minus the number of bytes it
        // skipped, or 0 when it needs more data. Adding both kinds keeps at equal to the offset in
        // the window: skipping 300 bytes and then finding a page of 4000 gives at = 4300.
        at += static_cast<std::size_t>(step > 0 ? step : -step);
        if (step > 0) {
            lastEnd = at;
            ends = ogg_page_eos(&page) != 0;
            any = true;
        }
    }
    ogg_sync_clear(&sync);
    // With a page cut short, the loop stops at the last whole page, so lastEnd stays below window.
    // Stray bytes after the last page fail the same way.
    if (!any || lastEnd != window) return "truncated: the file ends inside a page";
    // A file cut exactly between two pages passes the test above; only the missing end-of-stream
    // flag on its last page gives it away.
    if (!ends) return "truncated: the file ends before its stream does";
    return std::nullopt;
}

}  // namespace

// Kept behind a pointer so that the header needs no vorbisfile types. The open flag is set only
// after ov_fopen succeeds, so a failed open leaves nothing for ov_clear to do.
struct AudioFileReader::Vorbis {
    OggVorbis_File file{};
    bool open = false;
    ~Vorbis() {
        if (open) ov_clear(&file);
    }
};

std::unique_ptr<AudioFileReader> AudioFileReader::Open(const std::filesystem::path& file, std::string& why) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        why = "no such file";
        return nullptr;
    }
    // The first four bytes choose the decoder; the file's extension plays no part. The inner block
    // closes this handle before the decoder opens the file itself.
    char magic[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        in.read(magic, 4);
        if (!in) {
            why = Unreadable("it is shorter than any sound file");
            return nullptr;
        }
    }
    std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
    reader->m_file = file;
    // For WAV nothing beyond the first four bytes is checked here: rate, channels and frames stay
    // 0 until DecodeWav has run, and a damaged WAV is reported only then.
    if (std::memcmp(magic, "RIFF", 4) == 0) return reader;  // read whole when decoded
    if (std::memcmp(magic, "OggS", 4) != 0) {
        why = Unreadable("it starts neither as OGG nor as WAV");
        return nullptr;
    }
    reader->m_vorbis = std::make_unique<Vorbis>();
    if (const int opened = ov_fopen(file.string().c_str(), &reader->m_vorbis->file); opened != 0) {
        why = Unreadable(VorbisReason(opened));
        return nullptr;
    }
    reader->m_vorbis->open = true;
    OggVorbis_File& vf = reader->m_vorbis->file;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (!info || total < 0) {
        why = Unreadable("its length cannot be read");
        return nullptr;
    }
    if (auto cut = CheckOggEnd(file)) {
        why = *cut;
        return nullptr;
    }
    // Rate and channels must be set before Streamable is asked, since it compares them. A file
    // that needs conversion keeps m_frames at 0, as its stored length is not its length at 48 kHz.
    reader->m_rate = static_cast<int>(info->rate);
    reader->m_channels = info->channels;
    if (reader->Streamable()) reader->m_frames = static_cast<std::size_t>(total);
    if (reader->m_channels == 1) reader->m_mono.resize(kChunkFrames);
    return reader;
}

AudioFileReader::~AudioFileReader() = default;

// The file must also be a single logical stream: in a chained OGG file each link may have its own
// rate and channel count, which Read, working with one fixed layout, could not follow.
bool AudioFileReader::Streamable() const {
    return m_vorbis && m_rate == AudioEngine::SampleRate && (m_channels == 1 || m_channels == 2) &&
           ov_streams(&m_vorbis->file) == 1;
}

// Stereo is decoded straight into out, mono through m_mono and then doubled. After a failure, read
// still tells how many frames at the front of out are good, and m_position stands just behind
// them.
bool AudioFileReader::Read(std::int16_t* out, std::size_t frames, std::size_t& read, std::string& why) {
    read = 0;
    if (!Streamable()) {
        why = "the file cannot be read in pieces";
        return false;
    }
    // Cuts the request to what is left: at position 9000 of 10000, a request for 4096 becomes
    // 1000. The inner min keeps the unsigned subtraction from wrapping.
    frames = std::min(frames, m_frames - std::min(m_frames, m_position));
    const auto channels = static_cast<std::size_t>(m_channels);
    while (read < frames) {
        // Vorbis hands out at most one packet a call.
        std::int16_t* to = channels == 2 ? out + read * kAudioChannels : m_mono.data();
        const std::size_t want = std::min(frames - read, channels == 2 ? kChunkFrames : m_mono.size());
        int section = 0;
        // The size is in bytes, so 4096 stereo frames ask for 16384. The arguments 2 and 1 select
        // 16-bit signed samples.
        const long bytes = ov_read(&m_vorbis->file, reinterpret_cast<char*>(to), static_cast<int>(want * channels * 2),
                                   kBigEndian, 2, 1, &section);
        // A gap in the data (OV_HOLE) also ends the read, although the decoder could go on:
        // skipping it would shift all later frames against m_position.
        if (bytes < 0) {
            why = "corrupt data at frame " + std::to_string(m_position) + ": " + VorbisReason(bytes);
            return false;
        }
        if (bytes == 0) break;  // the end, earlier than the length said
        const std::size_t got = static_cast<std::size_t>(bytes) / (channels * 2);
        if (channels == 1)
            for (std::size_t i = 0; i < got; ++i) {
                std::int16_t* frame = out + (read + i) * kAudioChannels;
                frame[0] = frame[1] = to[i];
            }
        read += got;
        m_position += got;
    }
    return true;
}

// Seeking to Frames() itself is accepted, and Read then returns no frames. When the seek fails,
// m_position keeps its old value.
bool AudioFileReader::Seek(std::size_t frame, std::string& why) {
    if (!Streamable() || frame > m_frames) {
        why = "cannot seek to frame " + std::to_string(frame);
        return false;
    }
    // Reading on from where the decoder stands needs no seek, which spares a search through the
    // file.
    if (frame == m_position) return true;
    if (const int sought = ov_pcm_seek(&m_vorbis->file, static_cast<ogg_int64_t>(frame)); sought != 0) {
        why = "cannot seek to frame " + std::to_string(frame) + ": " + VorbisReason(sought);
        return false;
    }
    m_position = frame;
    return true;
}

// On false, out may hold a partial result, or zeros where decoding never got to, so callers must
// go by the return value.
bool AudioFileReader::DecodeAll(std::vector<std::int16_t>& out, std::string& why, const std::atomic<bool>* cancel) {
    out.clear();
    if (!m_vorbis) return DecodeWav(out, why);
    if (!Streamable()) return DecodeConverted(out, why, cancel);
    if (!Seek(0, why)) return false;
    // The length is known: the samples go straight into their final buffer.
    out.resize(m_frames * kAudioChannels);
    std::size_t done = 0;
    while (done < m_frames) {
        // Checked once per chunk of at most 4096 frames, about 85 ms of sound, so a cancelled
        // decode ends soon. The empty why tells it from an error.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            why.clear();
            return false;
        }
        std::size_t read = 0;
        if (!Read(out.data() + done * kAudioChannels, std::min(kChunkFrames, m_frames - done), read, why)) return false;
        // Read reports an early end as success with no frames; without this check the loop would
        // never finish.
        if (read == 0) {
            why = "truncated: the audio ends at frame " + std::to_string(done) + " of " + std::to_string(m_frames);
            return false;
        }
        done += read;
    }
    return true;
}

// Loads the file through SDL and converts it in one buffer. This path does not look at a cancel
// flag.
bool AudioFileReader::DecodeWav(std::vector<std::int16_t>& out, std::string& why) {
    SDL_RWops* stream = SDL_RWFromFile(m_file.string().c_str(), "rb");
    if (!stream) {
        why = Unreadable(SDL_GetError());
        return false;
    }
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // The argument 1 hands stream over to SDL, which closes it on success and on failure alike.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &data, &length)) {
        why = Unreadable(SDL_GetError());
        return false;
    }
    // These keep the format of the file as stored, while out and m_frames describe the converted
    // sound.
    m_rate = spec.freq;
    m_channels = spec.channels;
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, AudioEngine::Channels,
                          AudioEngine::SampleRate) < 0) {
        SDL_FreeWAV(data);
        why = Unreadable(std::string("its format cannot be converted: ") + SDL_GetError());
        return false;
    }
    // SDL converts in place, and the data may grow on the way, so the buffer is len_mult times the
    // source length. The max covers a multiplier below 1.
    std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(convert.len_mult, 1)));
    if (length > 0) std::memcpy(work.data(), data, length);
    SDL_FreeWAV(data);
    convert.buf = work.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        why = Unreadable(std::string("its samples cannot be converted: ") + SDL_GetError());
        return false;
    }
    // len_cvt counts only after a conversion; otherwise the loaded length stands. A stereo 16-bit
    // frame is 4 bytes, so 1920 bytes give 480 frames, and a partial frame at the end is dropped.
    const std::size_t bytes = convert.needed ? static_cast<std::size_t>(convert.len_cvt) : length;
    const std::size_t frames = bytes / (sizeof(std::int16_t) * kAudioChannels);
    out.resize(frames * kAudioChannels);
    std::memcpy(out.data(), work.data(), out.size() * sizeof(std::int16_t));
    m_frames = frames;
    return true;
}

// Feeds decoded packets to an SDL audio stream and drains it after each one, so only the result
// grows with the file. All ways out of the loop meet below it, where the converter is freed.
bool AudioFileReader::DecodeConverted(std::vector<std::int16_t>& out, std::string& why,
                                      const std::atomic<bool>* cancel) {
    OggVorbis_File& vf = m_vorbis->file;
    if (const int sought = ov_pcm_seek(&vf, 0); sought != 0) {
        why = Unreadable(VorbisReason(sought));
        return false;
    }
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(m_channels), m_rate,
                                                    AUDIO_S16SYS, AudioEngine::Channels, AudioEngine::SampleRate);
    if (!converter) {
        why = Unreadable(std::string("its format cannot be converted: ") + SDL_GetError());
        return false;
    }
    const double total = static_cast<double>(ov_pcm_total(&vf, -1));
    // An estimate that avoids regrowing: 441000 frames at 44100 Hz reserve 480064 frames. The 64
    // spare ones leave room for rounding, and a wrong guess costs only a reallocation.
    out.reserve(static_cast<std::size_t>(total * AudioEngine::SampleRate / m_rate + 64) * kAudioChannels);
    std::vector<char> packet(kChunkFrames * static_cast<std::size_t>(m_channels) * 2);
    // Grows out by what the converter offers, then shrinks it to what was really delivered, so a
    // failed or short get leaves no unset samples behind.
    auto drain = [&] {
        while (const int available = SDL_AudioStreamAvailable(converter)) {
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(available) / sizeof(std::int16_t));
            const int got = SDL_AudioStreamGet(converter, out.data() + at, available);
            out.resize(at + static_cast<std::size_t>(std::max(got, 0)) / sizeof(std::int16_t));
            if (got <= 0) break;
        }
    };
    bool ok = true;
    while (ok) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            why.clear();
            ok = false;
            break;
        }
        int section = 0;
        const long bytes = ov_read(&vf, packet.data(), static_cast<int>(packet.size()), kBigEndian, 2, 1, &section);
        if (bytes < 0) {
            why = "corrupt data: " + VorbisReason(bytes);
            ok = false;
        } else if (bytes == 0) {
            break;
        } else if (SDL_AudioStreamPut(converter, packet.data(), static_cast<int>(bytes)) != 0) {
            why = std::string("its samples cannot be converted: ") + SDL_GetError();
            ok = false;
        } else {
            drain();
        }
    }
    if (ok) {
        // The resampler holds back its last samples while it waits for more input; without the
        // flush the end of the sound would be missing.
        SDL_AudioStreamFlush(converter);
        drain();
    }
    SDL_FreeAudioStream(converter);
    out.resize(out.size() - out.size() % kAudioChannels);
    m_frames = out.size() / kAudioChannels;
    return ok;
}

}  // namespace quodra
