// Draws a polyline of a given width with round joins and caps, in one colour (GetColor).
// Cameras targeting a render texture rasterise the line renderers of their layers into it
// (red channel x 255 written as the value); the main camera draws those of its layers on
// the screen. A translucent line shows its joins slightly darker, where pieces overlap.
#pragma once

#include "platform/core/Vector.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace quodra {

class LineRenderer : public Renderer {
public:
    // Points in world units: world space, or the object's local space when
    // UseWorldSpace() is false.
    const std::vector<Vector3>& Positions() const { return m_positions; }
    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    void SetPositions(std::vector<Vector3> positions);
    void AddPosition(Vector3 position);
    // Out of range: ignored (GetPosition returns the origin).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;

    bool UseWorldSpace() const { return m_useWorldSpace; }
    void SetUseWorldSpace(bool world);

    // Full width, world units. Negative counts as 0.
    float Width() const { return m_width; }
    void SetWidth(float width);

    // Drops points that lie within `tolerance` (world units) of the line through the
    // points kept around them (Ramer-Douglas-Peucker). The first and last points stay.
    void Simplify(float tolerance);

    // Goes up at every change other than AddPosition, so that what was rasterised from the
    // first points of the line stays valid while points are only appended.
    std::uint64_t Revision() const { return m_revision; }

    void Draw(RenderContext& context) override;

    // Segments for a round end of this radius (pixels) that keeps the outline within a
    // quarter pixel of the circle.
    static int RoundSegments(float radiusPixels);

private:
    std::vector<Vector3> m_positions;
    float m_width = 1.0f;
    bool m_useWorldSpace = true;
    std::uint64_t m_revision = 1;
    std::vector<Vector2> m_points;  // scratch, reused every frame
    std::vector<DrawVertex> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace quodra
