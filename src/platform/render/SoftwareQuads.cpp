#include "platform/render/SoftwareQuads.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

// x * y / 255, rounded, for bytes.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t Shade(std::uint32_t texel, const SoftwareQuads::Quad& q, std::uint32_t destination) {
    std::uint32_t a = Mul255(texel >> 24, q.a);
    std::uint32_t r = Mul255((texel >> 16) & 0xff, q.r);
    std::uint32_t g = Mul255((texel >> 8) & 0xff, q.g);
    std::uint32_t b = Mul255(texel & 0xff, q.b);
    if (!q.blends || a == 255) return (std::uint32_t{255} << 24) | (r << 16) | (g << 8) | b;
    const std::uint32_t keep = 255 - a;
    const std::uint32_t da = destination >> 24;
    r = Mul255(r, a) + Mul255((destination >> 16) & 0xff, keep);
    g = Mul255(g, a) + Mul255((destination >> 8) & 0xff, keep);
    b = Mul255(b, a) + Mul255(destination & 0xff, keep);
    a = a + Mul255(da, keep);
    return (std::min<std::uint32_t>(a, 255) << 24) | (std::min<std::uint32_t>(r, 255) << 16) |
           (std::min<std::uint32_t>(g, 255) << 8) | std::min<std::uint32_t>(b, 255);
}

// A texel spread over 64 bits, a channel in each 16-bit lane (room for an 8-bit weight):
// red and blue in the low word, alpha and green in the high one.
inline std::uint64_t Spread(std::uint32_t c) {
    return (c & 0x00ff00ffu) | (static_cast<std::uint64_t>(c & 0xff00ff00u) << 24);
}
inline std::uint32_t Gather(std::uint64_t c) {
    return static_cast<std::uint32_t>(c & 0x00ff00ffu) | static_cast<std::uint32_t>((c >> 24) & 0xff00ff00u);
}
constexpr std::uint64_t kLanes = 0x00ff00ff00ff00ffull;
// p towards q by f/256, all four channels at once.
inline std::uint64_t Mix(std::uint64_t p, std::uint64_t q, std::uint64_t f) {
    return ((p * (256 - f) + q * f) >> 8) & kLanes;
}

// Texel coordinates in 16.16 fixed point; texel centres lie at .5.
constexpr int kFixed = 16;

// Narrows [low, high] to the x where from + x * step lies in [0, 1].
void KeepInside(double from, double step, double& low, double& high) {
    if (step == 0.0) {
        if (from < 0.0 || from > 1.0) high = low - 1.0;
        return;
    }
    double a = (0.0 - from) / step, b = (1.0 - from) / step;
    if (a > b) std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
}

}  // namespace

void SoftwareQuads::Draw(const Target& target, const Area* clip, const Texels& texels, const Quad& quad) {
    const double ax = quad.topRight.x - quad.topLeft.x, ay = quad.topRight.y - quad.topLeft.y;
    const double bx = quad.bottomLeft.x - quad.topLeft.x, by = quad.bottomLeft.y - quad.topLeft.y;
    const double det = ax * by - ay * bx;
    if (std::abs(det) < 1e-6 || texels.width <= 0 || texels.height <= 0 || quad.a == 0) return;

    Area area{0, 0, target.width, target.height};
    if (clip) {
        const int x1 = std::min(area.width, clip->x + clip->width), y1 = std::min(area.height, clip->y + clip->height);
        area.x = std::max(0, clip->x), area.y = std::max(0, clip->y);
        area.width = x1 - area.x, area.height = y1 - area.y;
        if (area.width <= 0 || area.height <= 0) return;
    }
    const double ys[4] = {quad.topLeft.y, quad.topRight.y, quad.bottomLeft.y, quad.topRight.y + by};
    const int top = std::max(area.y, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
    const int bottom = std::min(area.y + area.height, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
    const int left = area.x, right = area.x + area.width;  // exclusive

    // s across the quad, t down it, both 0-1 over it; per pixel to the right they change by:
    const double dsx = by / det, dtx = -ay / det;
    const double dsy = -bx / det, dty = ax / det;
    // Texels across and down per unit of s and t.
    const double su = (quad.u1 - quad.u0) * texels.width, tv = (quad.v1 - quad.v0) * texels.height;
    const double u0 = quad.u0 * texels.width, v0 = quad.v0 * texels.height;
    const int maxU = texels.width - 1, maxV = texels.height - 1;
    // Near 1:1 an upright quad's texels fall on its pixels: the nearest one is as good.
    const bool upright = ay == 0.0 && bx == 0.0;
    const bool nearOne = std::abs(std::abs(ax) - su) < 0.05 * su && std::abs(std::abs(by) - tv) < 0.05 * tv;
    const bool smooth = quad.smooth && !(upright && nearOne);
    const bool plain = quad.r == 255 && quad.g == 255 && quad.b == 255 && quad.a == 255;

    for (int y = top; y < bottom; ++y) {
        // At the centre of pixel (0, y).
        const double dx0 = 0.5 - quad.topLeft.x, dy0 = y + 0.5 - quad.topLeft.y;
        const double s0 = dx0 * dsx + dy0 * dsy, t0 = dx0 * dtx + dy0 * dty;
        double low = left, high = right - 1;
        KeepInside(s0, dsx, low, high);
        KeepInside(t0, dtx, low, high);
        const int first = std::max(left, static_cast<int>(std::ceil(low)));
        const int last = std::min(right - 1, static_cast<int>(std::floor(high)));
        if (first > last) continue;
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        const double one = 1 << kFixed;
        auto u = static_cast<std::int32_t>((u0 + (s0 + first * dsx) * su) * one);
        auto v = static_cast<std::int32_t>((v0 + (t0 + first * dtx) * tv) * one);
        const auto du = static_cast<std::int32_t>(dsx * su * one), dv = static_cast<std::int32_t>(dtx * tv * one);
        if (!smooth) {
            for (int x = first; x <= last; ++x, u += du, v += dv) {
                const int tu = std::clamp(u >> kFixed, 0, maxU), tt = std::clamp(v >> kFixed, 0, maxV);
                const std::uint32_t texel = texels.pixels[static_cast<std::ptrdiff_t>(tt) * texels.pitch + tu];
                if ((texel >> 24) == 0 && quad.blends) continue;
                row[x] = plain && (texel >> 24) == 255 ? texel : Shade(texel, quad, row[x]);
            }
            continue;
        }
        constexpr std::int32_t kHalf = 1 << (kFixed - 1);
        for (int x = first; x <= last; ++x, u += du, v += dv) {
            const std::int32_t cu = u - kHalf, cv = v - kHalf;  // from the texel centres
            const int x0 = cu >> kFixed, y0 = cv >> kFixed;     // arithmetic: floors below 0 too
            const int left = std::clamp(x0, 0, maxU), right = std::clamp(x0 + 1, 0, maxU);
            const int top = std::clamp(y0, 0, maxV), bottom = std::clamp(y0 + 1, 0, maxV);
            const std::uint32_t* upper = texels.pixels + static_cast<std::ptrdiff_t>(top) * texels.pitch;
            const std::uint32_t* lower = texels.pixels + static_cast<std::ptrdiff_t>(bottom) * texels.pitch;
            const std::uint32_t a = upper[left], b = upper[right], c = lower[left], d = lower[right];
            if (((a | b | c | d) >> 24) == 0 && quad.blends) continue;  // clear all round
            const auto fx = static_cast<std::uint64_t>((cu >> (kFixed - 8)) & 0xff);
            const auto fy = static_cast<std::uint64_t>((cv >> (kFixed - 8)) & 0xff);
            const std::uint32_t texel = Gather(Mix(Mix(Spread(a), Spread(b), fx), Mix(Spread(c), Spread(d), fx), fy));
            row[x] = plain && (texel >> 24) == 255 ? texel : Shade(texel, quad, row[x]);
        }
    }
}

}  // namespace quodra
