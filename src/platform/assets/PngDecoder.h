// PNG bytes to a Texture, safe to run on a worker thread (SDL_image underneath). The
// picture's header is read first and a picture wider or taller than a limit is refused
// before any memory is set aside for its pixels: a small file can claim a huge picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quodra {

class Texture;

class PngDecoder {
public:
    // Sets SDL_image's PNG support up once; call on the main thread before workers decode
    // (Decode calls it too, so it is never missing).
    static bool Prepare(std::string* error = nullptr);

    // Null, with the reason in `error`, when the bytes are not a PNG of at most maxSide
    // pixels each way. `name` becomes the texture's name.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, std::string name, int maxSide,
                                           std::string& error);
};

}  // namespace quodra
