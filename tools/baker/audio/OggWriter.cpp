/*
 * Encodes a stereo buffer to Ogg Vorbis in memory and decodes such bytes back to samples. Encode
 * pushes audio through libvorbis in chunks, and the finished packets pass through libogg, which
 * groups them into pages that are appended to the result. Decode runs vorbisfile over the byte
 * vector through the small read, seek and tell callbacks. Failures to set up the encoder or to
 * read a stream are thrown as BakeError carrying the clip's name.
 */
#include "audio/OggWriter.h"

#include "BakeError.h"
#include "audio/AudioFormat.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace quodra::bake {
namespace {

// A read position over bytes owned by the caller, which must outlive it. at never passes the end:
// the read is cut to what is left and the seek refuses anything beyond, so the subtraction in
// ReadMemory cannot wrap.
struct MemoryStream {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    const std::size_t wanted = size * count;
    const std::size_t left = stream->bytes->size() - stream->at;
    // Whole items only, as fread counts them: with 10 bytes left, a request for 3 items of 4 bytes
    // copies 8 and returns 2. A size of zero would divide by zero, hence the guard.
    const std::size_t given = std::min(wanted, left) / (size ? size : 1) * size;
    if (given) std::memcpy(out, stream->bytes->data() + stream->at, given);
    stream->at += given;
    return size ? given / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream->bytes->size());
    // SEEK_SET needs no branch, since the offset is then already the position. A refused seek
    // leaves the position as it was.
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(stream->at);
    if (whence == SEEK_END) to += size;
    if (to < 0 || to > size) return -1;
    stream->at = static_cast<std::size_t>(to);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->at); }

// Derives the stream's serial number from the name instead of a random source, so encoding the
// same clip again does not change the serial. The mask clears the top bit, which keeps the int
// from being negative.
int SerialOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return static_cast<int>(hash & 0x7fffffffu);
}

}  // namespace

std::vector<std::uint8_t> OggWriter::Encode(const StereoBuffer& buffer, const std::string& name, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, BakeChannels, BakeSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw BakeError(name, "vorbis", "the encoder refuses quality " + std::to_string(quality));
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", name.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, SerialOf(name));

    std::vector<std::uint8_t> bytes;
    ogg_page page;
    // The page points into memory held by the ogg stream, so its bytes are copied out before the
    // next call on that stream.
    auto append = [&bytes, &page] {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    // The three header packets must enter the stream in this order and before any audio, because a
    // decoder needs them to set itself up.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The headers on pages of their own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) append();

    // Takes out all the blocks the encoder has ready. The packet pointer of vorbis_analysis is
    // null because packets come from the bitrate calls instead. pageout yields a page once enough
    // data has gathered; the rest waits for the flush at the end.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append();
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < buffer.Frames(); at += kChunk) {
        // The last chunk may be shorter: 10000 frames go in as 4096, 4096 and 1808.
        const std::size_t count = std::min(kChunk, buffer.Frames() - at);
        float** channels = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        std::memcpy(channels[0], buffer.left.data() + at, count * sizeof(float));
        std::memcpy(channels[1], buffer.right.data() + at, count * sizeof(float));
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end: the last packet carries the exact length
    // Marking the end releases the blocks still held back for want of further input; without this
    // second drain the clip would lose its tail.
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append();

    // Cleared in reverse order of set-up, as the block refers to the dsp state and that to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

StereoBuffer OggWriter::Decode(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    MemoryStream stream{&bytes};
    OggVorbis_File file;
    // There is no close callback, because the stream is a local that owns nothing.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        throw BakeError(name, "vorbis", "the encoded stream cannot be read back");
    StereoBuffer buffer;
    const vorbis_info* info = ov_info(&file, -1);
    const bool stereo = info && info->channels == BakeChannels;
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        // A wrong channel count is turned into a negative result, so it shares the error path
        // below, which clears the file before throwing. It also keeps channels[1] from being read
        // for a mono stream.
        const long frames = stereo ? ov_read_float(&file, &channels, 4096, &section) : -1;
        if (frames == 0) break;
        if (frames < 0) {
            ov_clear(&file);
            throw BakeError(name, "vorbis", "the encoded stream cannot be read back");
        }
        // ov_read_float may return fewer frames than asked for, and its channel arrays belong to
        // the decoder, so the samples are copied before the next read.
        buffer.left.insert(buffer.left.end(), channels[0], channels[0] + frames);
        buffer.right.insert(buffer.right.end(), channels[1], channels[1] + frames);
    }
    ov_clear(&file);
    return buffer;
}

}  // namespace quodra::bake
