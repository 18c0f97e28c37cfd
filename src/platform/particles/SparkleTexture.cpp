#include "platform/particles/SparkleTexture.h"

#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quodra {

float SparkleTexture::AlphaAt(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    if (r >= 1.0f) return 0.0f;
    // A wide soft halo that reaches zero at the rim, a small bright core, and two thin
    // rays that thin out towards their tips.
    const float edge = 1.0f - r;
    const float halo = 0.55f * edge * edge;
    const float core = std::exp(-(r * r) / (2.0f * 0.2f * 0.2f));
    auto ray = [edge](float along, float across) {
        const float width = 0.06f * (1.0f - std::fabs(along)) + 0.012f;
        return std::exp(-(across * across) / (2.0f * width * width)) * edge;
    };
    const float rays = 0.75f * std::max(ray(x, y), ray(y, x));
    return std::clamp(std::max(halo, std::max(core, rays)), 0.0f, 1.0f);
}

const std::shared_ptr<Texture>& SparkleTexture::Get() {
    static const std::shared_ptr<Texture> texture = [] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(Size) * Size * 4, 255);
        for (int row = 0; row < Size; ++row) {
            for (int column = 0; column < Size; ++column) {
                // Pixel centres, so the picture is symmetric about its middle.
                const float x = (static_cast<float>(column) + 0.5f) / Size * 2.0f - 1.0f;
                const float y = (static_cast<float>(row) + 0.5f) / Size * 2.0f - 1.0f;
                rgba[(static_cast<std::size_t>(row) * Size + column) * 4 + 3] = Color::ToByte(AlphaAt(x, y));
            }
        }
        return Texture::FromRgba(Size, Size, std::move(rgba), "sparkle");
    }();
    return texture;
}

}  // namespace quodra
