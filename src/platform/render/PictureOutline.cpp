#include "platform/render/PictureOutline.h"

#include "platform/render/Texture.h"

#include <algorithm>
#include <vector>

namespace quodra {
namespace {

// For each cell, whether a clear cell (or the outside) lies within `reach` cells along
// the line: a sliding count over prefix sums, so the cost does not grow with the reach.
void NearClear(const std::vector<std::uint8_t>& clear, int count, int stride, int lines, int lineStride, int reach,
               std::vector<std::uint8_t>& near) {
    std::vector<int> sum(static_cast<std::size_t>(count) + 1);
    for (int line = 0; line < lines; ++line) {
        const std::size_t base = static_cast<std::size_t>(line) * lineStride;
        for (int i = 0; i < count; ++i) sum[i + 1] = sum[i] + clear[base + static_cast<std::size_t>(i) * stride];
        for (int i = 0; i < count; ++i) {
            const bool edge = i - reach < 0 || i + reach >= count;
            const int from = std::max(0, i - reach), to = std::min(count, i + reach + 1);
            near[base + static_cast<std::size_t>(i) * stride] = edge || sum[to] - sum[from] > 0;
        }
    }
}

}  // namespace

std::shared_ptr<Texture> PictureOutline::Make(const Texture& picture, PixelRect rect, const OutlineSettings& settings) {
    rect = rect.Intersect({0, 0, picture.Width(), picture.Height()});
    if (rect.Empty() || picture.PixelsReleased()) return nullptr;
    const int w = rect.width, h = rect.height;
    // Rows top first, as textures keep them: the rectangle's top row is height - (y + h).
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    const int top = picture.Height() - (rect.y + h);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* from =
            picture.Rgba().data() + (static_cast<std::size_t>(top + row) * picture.Width() + rect.x) * 4;
        std::copy_n(from, static_cast<std::size_t>(w) * 4, rgba.begin() + static_cast<std::ptrdiff_t>(row) * w * 4);
    }
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < clear.size(); ++i) clear[i] = rgba[i * 4 + 3] == 0;
    const int reach = std::max(1, settings.width);
    // Within reach across, then within reach of that along: a square around each pixel.
    std::vector<std::uint8_t> across(clear.size()), near(clear.size());
    NearClear(clear, w, 1, h, w, reach, across);
    NearClear(across, h, w, w, 1, reach, near);
    const float strength = std::clamp(settings.color.a, 0.0f, 1.0f);
    const std::uint8_t line[3] = {Color::ToByte(settings.color.r), Color::ToByte(settings.color.g),
                                  Color::ToByte(settings.color.b)};
    for (std::size_t i = 0; i < clear.size(); ++i) {
        if (clear[i] || !near[i]) continue;
        std::uint8_t* pixel = &rgba[i * 4];
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<std::uint8_t>(pixel[c] + (line[c] - pixel[c]) * strength + 0.5f);
        pixel[3] = std::max<std::uint8_t>(pixel[3], static_cast<std::uint8_t>(255.0f * strength + 0.5f));
    }
    std::shared_ptr<Texture> outlined = Texture::FromRgba(w, h, std::move(rgba), picture.Name() + " (outlined)");
    if (outlined) outlined->SetSmooth(picture.Smooth());
    return outlined;
}

}  // namespace quodra
