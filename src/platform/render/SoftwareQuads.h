// Draws a textured quad (any parallelogram: scaled, turned, sheared) straight into 32-bit
// pixels, for the software renderer: SDL's own software path takes a turned quad as two
// triangles shaded through a generic per-pixel blitter, and stretches a tinted one through
// a temporary surface, each several times slower. Bilinear for a smooth texture, else the
// nearest texel; tinted by one colour and blended with straight alpha the way
// SDL_BLENDMODE_BLEND does (or copied, for an opaque one).
#pragma once

#include <cstdint>

namespace quodra {

class SoftwareQuads {
public:
    struct Point {
        float x = 0, y = 0;
    };
    struct Quad {
        Point topLeft, topRight, bottomLeft;  // on screen, where the texels' corners land
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the texels drawn, 0-1 across the texture
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        bool blends = true;
        bool smooth = true;  // bilinear between texels
    };
    struct Texels {
        const std::uint32_t* pixels = nullptr;  // ARGB8888, rows top first
        int pitch = 0;                          // pixels from one row to the next
        int width = 0, height = 0;
    };
    struct Target {
        std::uint32_t* pixels = nullptr;  // ARGB8888 (or XRGB8888), rows top first
        int pitch = 0;
        int width = 0, height = 0;
    };
    struct Area {  // pixels, from the top-left
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Draws quad into target within clip (none: all of it).
    static void Draw(const Target& target, const Area* clip, const Texels& texels, const Quad& quad);
};

}  // namespace quodra
