// What the baker's tests share: the fixture folder (a small world of a square and a
// circle, tests/tools/fixtures/) and a few checks on baked images.
#pragma once

#include "SvgRenderer.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace quodra::bake::testing {

inline std::filesystem::path Fixtures() { return QUODRA_BAKER_FIXTURES; }
inline std::filesystem::path FixtureLevel(const std::string& name) {
    return Fixtures() / "worlds" / "shapes" / "levels" / (name + ".svg");
}

inline int Alpha(const Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

// The largest alpha within radius pixels of (x, y).
inline int AlphaNear(const Image& image, double x, double y, int radius) {
    int best = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                best = std::max(best, Alpha(image, static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy));
    return best;
}

}  // namespace quodra::bake::testing
