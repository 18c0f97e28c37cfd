/*
 * Keeps a polyline, thins it on request, and turns it into triangles for a draw list. Edits that
 * change points or width raise m_revision, except appending, and setters that find nothing to
 * change leave it alone. Draw works in three steps: project the points while measuring their
 * bounds, drop the line if it is out of view, then build discs and quads in scratch arrays that
 * are handed over in one call.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quodra {
namespace {

// Distance to the segment, not to the endless line: t is clamped to its ends. For a = (0, 0), b =
// (10, 0), p = (13, 4), t is 1.3 cut to 1 and the result is 5, the distance to b. When a and b
// coincide, as in a closed stroke, t stays 0 and the distance to a is used.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const Vector3 ap = p - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = 0.0f;
    if (lengthSquared > 0.0f) t = std::clamp((ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / lengthSquared, 0.0f, 1.0f);
    return (ap - ab * t).Length();
}

}  // namespace

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    m_positions = std::move(positions);
    ++m_revision;
}

void LineRenderer::AddPosition(Vector3 position) { m_positions.push_back(position); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) return;
    m_positions[static_cast<std::size_t>(index)] = position;
    ++m_revision;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return m_positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetUseWorldSpace(bool world) {
    if (world == m_useWorldSpace) return;
    m_useWorldSpace = world;
    ++m_revision;
}

void LineRenderer::SetWidth(float width) {
    // NaN and infinity become 0, a width Draw skips.
    width = std::isfinite(width) ? std::max(0.0f, width) : 0.0f;
    if (width == m_width) return;
    m_width = width;
    ++m_revision;
}

void LineRenderer::Simplify(float tolerance) {
    const std::size_t count = m_positions.size();
    if (count < 3) return;
    // Zero comes first so that NaN, like a negative value, yields 0.
    tolerance = std::max(0.0f, tolerance);
    std::vector<bool> keep(count, false);
    keep.front() = keep.back() = true;
    // An explicit stack: strokes can be long enough to make recursion deep.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, count - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        float farthest = -1.0f;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const float d = DistanceToSegment(m_positions[i], m_positions[first], m_positions[last]);
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        // The farthest point decides for its whole span: within tolerance, everything between the
        // ends goes; beyond it, the point stays and splits the span. For (0, 0), (5, 1), (10, 0)
        // the middle is 1 away, so tolerance 0.5 keeps it and 2 drops it. Halves without inner
        // points are not pushed, and each pushed one is shorter than its parent, so the loop ends.
        if (farthest > tolerance) {
            keep[index] = true;
            if (index - first > 1) spans.push_back({first, index});
            if (last - index > 1) spans.push_back({index, last});
        }
    }
    std::vector<Vector3> kept;
    for (std::size_t i = 0; i < count; ++i)
        if (keep[i]) kept.push_back(m_positions[i]);
    // Nothing was dropped, so the revision stays and work derived from the points remains valid.
    if (kept.size() == count) return;
    m_positions = std::move(kept);
    ++m_revision;
}

int LineRenderer::RoundSegments(float radiusPixels) {
    constexpr float kError = 0.25f;  // pixels between the true circle and its polygon
    // Also catches NaN. Below a radius of 0.125 the acos argument would fall under -1 and give
    // NaN, which must not reach the integer cast.
    if (!(radiusPixels > kError)) return 8;
    // The angle whose chord strays kError from the arc at its middle. Radius 100 gives a step of
    // about 0.1415 and so 45 segments.
    const float step = 2.0f * std::acos(1.0f - kError / radiusPixels);
    const int segments = static_cast<int>(std::ceil(2.0f * std::numbers::pi_v<float> / step));
    return std::clamp(segments, 8, 128);
}

void LineRenderer::Draw(RenderContext& context) {
    const Color color = GetColor();
    if (m_positions.empty() || m_width <= 0.0f || color.a <= 0.0f) return;
    const Affine2& toScreen = m_useWorldSpace ? context.worldToScreen : context.localToScreen;
    // Takes the world scale even for local points, since the width is in world units: the object's
    // own scale moves the points but does not thicken the line.
    const float radius = 0.5f * m_width * context.worldToScreen.MeanScale();
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;

    std::vector<Vector2>& points = m_points;
    points.clear();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Vector3& position : m_positions) {
        const Vector2 p = toScreen.Apply(position.XY());
        // One point that cannot be placed drops the whole line for this call; the list has not
        // been touched yet.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (points.empty()) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
        points.push_back(p);
    }
    // The box of the points is grown by the radius, as caps and sides reach that far beyond them.
    if (!context.Visible(x0 - radius, y0 - radius, x1 + radius, y1 + radius)) return;

    m_vertices.clear();
    m_indices.clear();
    const int segments = RoundSegments(radius);
    auto vertex = [&](Vector2 p) {
        m_vertices.push_back({p, color, {}});
        return static_cast<int>(m_vertices.size()) - 1;
    };
    // A disc at every point gives the round caps and joins; a quad spans each segment.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 p = points[i];
        // A repeated point already has its disc and would give a segment of no length.
        if (i > 0 && p == points[i - 1]) continue;
        const int centre = vertex(p);
        for (int k = 0; k < segments; ++k) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(segments);
            vertex({p.x + radius * std::cos(angle), p.y + radius * std::sin(angle)});
        }
        for (int k = 0; k < segments; ++k) {
            m_indices.push_back(centre);
            m_indices.push_back(centre + 1 + k);
            // The remainder closes the fan: with 8 segments, the last triangle joins rim vertex 8
            // back to rim vertex 1.
            m_indices.push_back(centre + 1 + (k + 1) % segments);
        }
        if (i == 0) continue;
        const Vector2 a = points[i - 1];
        const Vector2 along = p - a;
        const float length = along.Length();
        if (length <= 0.0f) continue;
        // Perpendicular to the segment and one radius long. From (0, 0) to (10, 0) with radius 2
        // it is (0, 2), so the corners are (0, 2), (10, 2), (10, -2) and (0, -2).
        const Vector2 normal = Vector2{-along.y, along.x} * (radius / length);
        const int base = vertex(a + normal);
        vertex(p + normal);
        vertex(p - normal);
        vertex(a - normal);
        for (int k : {0, 1, 2, 0, 2, 3}) m_indices.push_back(base + k);
    }
    // Indices here count from this line's first vertex; AddTriangles shifts them to their place in
    // the list.
    context.list.AddTriangles(nullptr, m_vertices, m_indices);
}

}  // namespace quodra
