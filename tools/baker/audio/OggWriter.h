// OGG Vorbis encoding of a baked clip (libvorbisenc, variable bit rate), and decoding it
// back (libvorbisfile) so the bake can measure what it ships. The stream's serial number
// comes from the clip's name, so the same samples always give the same bytes.
#pragma once

#include "audio/StereoBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quodra::bake {

class OggWriter {
public:
    // quality: libvorbis's -0.1 (smallest) to 1 (best). Throws BakeError naming the clip
    // when the encoder refuses.
    static std::vector<std::uint8_t> Encode(const StereoBuffer& buffer, const std::string& name,
                                            float quality = 0.4f);
    // The samples of an encoded stream. Throws BakeError naming the clip when they cannot be read.
    static StereoBuffer Decode(const std::vector<std::uint8_t>& bytes, const std::string& name);
};

}  // namespace quodra::bake
