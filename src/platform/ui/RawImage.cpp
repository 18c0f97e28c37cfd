#include "platform/ui/RawImage.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"
#include "platform/ui/NumberText.h"

#include <cmath>
#include <string>
#include <vector>

namespace quodra {
namespace {

// One repetition of the texture along an axis: the part of the element it covers
// (fractions t0..t1 of the element's extent) and the texture coordinates there (0-1).
struct Span {
    float t0, t1;
    float c0, c1;
};

// Splits texture coordinates a0..a1 (at the element's start and end) at whole numbers.
std::vector<Span> Split(float a0, float a1) {
    const double lo = std::min(a0, a1);
    const double hi = std::max(a0, a1);
    const double first = std::floor(lo);
    const double count = std::ceil(hi) - first;
    if (hi == lo || count > RawImage::MaxTilesPerAxis) {
        // Nothing to repeat (or too much): one span, its coordinates taken as they come.
        const double base = count > RawImage::MaxTilesPerAxis ? 0.0 : first;
        const float c0 = static_cast<float>(a0 - base);
        const float c1 = hi == lo ? c0 : static_cast<float>(a1 - base);
        return {{0.0f, 1.0f, c0, c1}};
    }
    std::vector<Span> spans;
    const double length = static_cast<double>(a1) - a0;
    for (double k = first; k < hi; k += 1.0) {
        const double s0 = std::max(lo, k);
        const double s1 = std::min(hi, k + 1.0);
        if (s1 <= s0) continue;
        // Keep the element's own direction: walk from a0 towards a1.
        const double from = a1 >= a0 ? s0 : s1;
        const double to = a1 >= a0 ? s1 : s0;
        spans.push_back({static_cast<float>((from - a0) / length), static_cast<float>((to - a0) / length),
                         static_cast<float>(from - k), static_cast<float>(to - k)});
    }
    return spans;
}

// Width over height of the picture as the UV rect shows it; 0 when it has no size.
float PictureAspect(const Texture* texture, const UiRect& uv) {
    if (!texture || texture->Height() <= 0 || uv.height == 0.0f) return 0.0f;
    return std::abs(texture->Width() * uv.width) / std::abs(texture->Height() * uv.height);
}

}  // namespace

void RawImage::SetUvRect(UiRect uvRect) {
    if (!std::isfinite(uvRect.x) || !std::isfinite(uvRect.y) || !std::isfinite(uvRect.width) ||
        !std::isfinite(uvRect.height)) {
        Log::Warning("RawImage of '" + Name() + "': UV rect (" + NumberText(uvRect.x) + ", " + NumberText(uvRect.y) +
                     ", " + NumberText(uvRect.width) + ", " + NumberText(uvRect.height) + ") is not finite; ignored");
        return;
    }
    m_uvRect = uvRect;
}

void RawImage::Draw(DrawList& list, const DrawArgs& args) {
    const Color c = GetColor();
    UiRect r = args.rect;
    UiRect uv = m_uvRect;
    const float picture = PictureAspect(m_texture.get(), uv);
    const float element = r.height > 0.0f ? r.width / r.height : 0.0f;
    if (m_fit != ImageFit::Stretch && picture > 0.0f && element > 0.0f) {
        // The share of the rect (Contain) or of the UV rect (Cover) kept along each axis.
        const bool wider = picture > element;
        const float keepX = m_fit == ImageFit::Cover ? (wider ? element / picture : 1.0f)
                                                     : (wider ? 1.0f : picture / element);
        const float keepY = m_fit == ImageFit::Cover ? (wider ? 1.0f : picture / element)
                                                     : (wider ? element / picture : 1.0f);
        UiRect& cut = m_fit == ImageFit::Cover ? uv : r;
        cut = {cut.x + cut.width * (1.0f - keepX) * 0.5f, cut.y + cut.height * (1.0f - keepY) * 0.5f,
               cut.width * keepX, cut.height * keepY};
    }
    const std::vector<Span> columns = Split(uv.x, uv.x + uv.width);
    const std::vector<Span> rows = Split(uv.y, uv.y + uv.height);
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            // Spans may run backwards (mirrored); the quad then covers its area reversed.
            const UiRect area{r.x + r.width * column.t0, r.y + r.height * row.t0, r.width * (column.t1 - column.t0),
                              r.height * (row.t1 - row.t0)};
            // v counts from the top in the draw list.
            const std::array<Vector2, 4> uvs{Vector2{column.c0, 1.0f - row.c1}, Vector2{column.c1, 1.0f - row.c1},
                                             Vector2{column.c1, 1.0f - row.c0}, Vector2{column.c0, 1.0f - row.c0}};
            AddQuad(list, args, m_texture.get(), area, uvs, {c, c, c, c});
        }
    }
}

}  // namespace quodra
