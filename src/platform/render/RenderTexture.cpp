/*
 * Holds a mask of one byte per pixel, stored row by row, together with a short history of the
 * rectangles that changed. The writing methods limit themselves to the texture's bounds, change
 * the values and then call NoteChange, which raises the version. ChangedSince merges that history
 * so that a reader can refresh just the changed part. Clear also raises the generation, which
 * tells RenderSystem that strokes it had drawn are gone.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

// Enough for every stroke piece of a few frames; older readers recompose in full.
constexpr std::size_t kMaskChangeRecord = 256;

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    if (width < 1 || height < 1)
        Log::Warning("Render texture of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels: sizes below 1 become 1");
    return std::shared_ptr<RenderTexture>(new RenderTexture(std::max(1, width), std::max(1, height)));
}

// The width is widened before multiplying, so 50000 x 50000 does not overflow an int.
RenderTexture::RenderTexture(int width, int height)
    : m_width(width), m_height(height), m_values(static_cast<std::size_t>(width) * height, 0) {}

std::uint8_t RenderTexture::Value(int x, int y) const {
    // Without the check on x, x = m_width would read the first pixel of the next row.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_values[static_cast<std::size_t>(y) * m_width + x];
}

void RenderTexture::Clear(std::uint8_t value) {
    std::fill(m_values.begin(), m_values.end(), value);
    ++m_generation;
    NoteChange({0, 0, m_width, m_height});
}

// Overwrites, so unlike DrawCapsule it can lower a value. The version rises even if the value was
// the same, but the generation does not.
void RenderTexture::SetValue(int x, int y, std::uint8_t value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_values[static_cast<std::size_t>(y) * m_width + x] = value;
    NoteChange({x, y, 1, 1});
}

void RenderTexture::CopyFrom(const RenderTexture& source, PixelRect area, int x, int y) {
    // Clip the source rectangle to the source, then its destination to this texture.
    int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    int x1 = std::min(area.x + area.width, source.m_width), y1 = std::min(area.y + area.height, source.m_height);
    const int dx = x - area.x, dy = y - area.y;
    // Still in source coordinates: an area at x = 10 and 20 wide, copied to x = -5, has dx = -15,
    // so x0 becomes 15 and columns 15 to 29 land on 0 to 14.
    x0 = std::max(x0, -dx);
    y0 = std::max(y0, -dy);
    x1 = std::min(x1, m_width - dx);
    y1 = std::min(y1, m_height - dy);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* from = source.m_values.data() + static_cast<std::size_t>(row) * source.m_width + x0;
        std::copy_n(from, x1 - x0, m_values.data() + static_cast<std::size_t>(row + dy) * m_width + x0 + dx);
    }
    NoteChange({x0 + dx, y0 + dy, x1 - x0, y1 - y0});
}

// Measures the distance from each pixel centre in the bounding box to the segment and keeps the
// larger of old and new value. Overlapping pieces therefore do not build up at the joints, and
// drawing one twice changes no pixel. A value of 0 could change nothing and returns without
// raising the version.
void RenderTexture::DrawCapsule(Vector2 a, Vector2 b, float radius, std::uint8_t value) {
    if (value == 0 || !(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(a.x) || !std::isfinite(a.y) ||
        !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    // The soft edge spans half a pixel either side of the radius.
    const float reach = radius + 0.5f;
    const float left = std::min(a.x, b.x) - reach, right = std::max(a.x, b.x) + reach;
    const float bottom = std::min(a.y, b.y) - reach, top = std::max(a.y, b.y) + reach;
    const int x0 = static_cast<int>(std::max(0.0f, std::floor(left)));
    const int y0 = static_cast<int>(std::max(0.0f, std::floor(bottom)));
    const int x1 = static_cast<int>(std::min(float(m_width), std::ceil(right)));
    const int y1 = static_cast<int>(std::min(float(m_height), std::ceil(top)));
    if (x0 >= x1 || y0 >= y1) return;

    const Vector2 ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    // When both ends coincide, 0 avoids a division by zero and keeps t at 0, which draws a disc
    // around a.
    const float inverse = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = m_values.data() + static_cast<std::size_t>(y) * m_width;
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            const Vector2 ap{static_cast<float>(x) + 0.5f - a.x, py - a.y};
            const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) * inverse, 0.0f, 1.0f);
            const float dx = ap.x - ab.x * t;
            const float dy = ap.y - ab.y * t;
            // For radius 2 the reach is 2.5: coverage is 1 up to distance 1.5, 0.5 at distance 2
            // and 0 from 2.5 on. A value of 200 at half coverage writes 100.
            const float coverage = std::clamp(reach - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            const auto written = static_cast<std::uint8_t>(static_cast<float>(value) * coverage + 0.5f);
            row[x] = std::max(row[x], written);
        }
    }
    // Notes the whole clipped box, which may include pixels that kept their value.
    NoteChange({x0, y0, x1 - x0, y1 - y0});
}

void RenderTexture::NoteChange(PixelRect area) {
    // Raised first, so each entry carries the version its change produced. Entries are thus
    // consecutive and ascending, which ChangedSince relies on.
    ++m_version;
    m_changes.push_back({m_version, area});
    if (m_changes.size() > kMaskChangeRecord) m_changes.pop_front();
}

// An empty rectangle means nothing changed; nullopt means the record no longer reaches back far
// enough. With versions 45 to 300 on record, a reader at 44 still gets an area, but one at 43 does
// not, as change 44 has been dropped.
std::optional<PixelRect> RenderTexture::ChangedSince(std::uint64_t version) const {
    if (version >= m_version) return PixelRect{};
    // The record must hold every change after `version`.
    if (m_changes.empty() || m_changes.front().version > version + 1) return std::nullopt;
    PixelRect area;
    // Goes from the newest entry backwards and stops at the first one the reader already has.
    for (auto it = m_changes.rbegin(); it != m_changes.rend() && it->version > version; ++it)
        area = area.Union(it->area);
    return area;
}

}  // namespace quodra
