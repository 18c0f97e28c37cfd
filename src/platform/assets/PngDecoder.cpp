/*
 * Turns PNG bytes into a Texture in two stages: a check of the first 24 bytes by hand, then a full
 * decode by SDL_image. Decode takes the claimed width and height from those bytes and refuses bad
 * ones before SDL_image sees the data. The decoded surface is brought to RGBA byte order, copied
 * into tightly packed rows and handed to Texture::FromRgba. The outcome of Prepare is shared by
 * all threads and fixed by its first call.
 */
#include "platform/assets/PngDecoder.h"

#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace quodra {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the IHDR chunk: length 13, "IHDR", width, height (big-endian), ...
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8;

std::uint32_t BigEndian(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

bool PngDecoder::Prepare(std::string* error) {
    static std::once_flag once;
    static bool ready = false;
    static std::string failure;
    // Concurrent first callers wait here until the one initialisation ends, so the reads below
    // need no lock. A failure is kept as well: later calls report the same text without trying
    // again.
    std::call_once(once, [] {
        ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
        if (!ready) failure = std::string("PNG support is not available: ") + IMG_GetError();
    });
    if (!ready && error) *error = failure;
    return ready;
}

std::shared_ptr<Texture> PngDecoder::Decode(std::span<const std::uint8_t> bytes, std::string name, int maxSide,
                                            std::string& error) {
    // The size test comes first: it keeps the signature comparison and the reads up to byte 24
    // inside the buffer.
    if (bytes.size() < kHeaderBytes || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
        error = "it is not a PNG file";
        return nullptr;
    }
    const std::uint8_t* header = bytes.data() + 8;
    if (BigEndian(header) != 13 || !std::equal(header + 4, header + 8, "IHDR")) {
        error = "its PNG header is damaged";
        return nullptr;
    }
    const std::uint32_t width = BigEndian(header + 8);
    const std::uint32_t height = BigEndian(header + 12);
    // A maxSide of 0 or less counts as 1; cast directly, a negative one would wrap to a huge
    // limit.
    const std::uint32_t limit = static_cast<std::uint32_t>(std::max(1, maxSide));
    if (width == 0 || height == 0 || width > limit || height > limit) {
        error = "its picture is " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels; at most " + std::to_string(limit) + " each way are accepted";
        return nullptr;
    }
    // SDL_RWFromConstMem takes its size as an int, so a longer buffer would be cut or turn
    // negative in the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "it is too large for the PNG decoder";
        return nullptr;
    }
    if (!Prepare(&error)) return nullptr;

    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) {
        error = std::string("it cannot be opened as a stream: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* loaded = IMG_LoadPNG_RW(stream);
    // IMG_LoadPNG_RW leaves the stream open, whether or not it succeeds.
    SDL_RWclose(stream);
    if (!loaded) {
        error = std::string("its PNG data cannot be decoded: ") + IMG_GetError();
        return nullptr;
    }
    // Pictures saved as 8-bit RGBA need no conversion, only the copy below.
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // The conversion makes a new surface, so the loaded one is released here even when the
        // conversion gave null.
        SDL_FreeSurface(loaded);
    }
    if (!rgba) {
        error = std::string("its pixels cannot be converted: ") + SDL_GetError();
        return nullptr;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        // Surface rows may be padded: the source advances by pitch, the target by rowBytes. A
        // picture 3 pixels wide fills 12 bytes a row, whatever its pitch.
        const auto* source =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch;
        std::copy_n(source, rowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    SDL_UnlockSurface(rgba);
    const int w = rgba->w;
    const int h = rgba->h;
    SDL_FreeSurface(rgba);
    std::shared_ptr<Texture> texture = Texture::FromRgba(w, h, std::move(pixels), std::move(name));
    if (!texture) error = "its pixels do not make a texture";
    return texture;
}

}  // namespace quodra
