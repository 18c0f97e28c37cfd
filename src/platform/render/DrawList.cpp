/*
 * Gathers triangles into one shared vertex array and one index array, cut into commands by texture
 * and clip. Each add first asks CommandFor for the open command, then appends its geometry and
 * raises that command's index count, so commands cover consecutive runs of the index array.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cstring>

namespace quodra {

DrawCommand& DrawList::CommandFor(const Texture* texture) {
    // Only the last command is a candidate: joining an earlier one would change the drawing order.
    // The returned reference holds until the next command is added.
    if (m_commands.empty() || m_commands.back().texture != texture || m_commands.back().clip != m_clip)
        m_commands.push_back({texture, m_clip, static_cast<std::uint32_t>(m_indices.size()), 0});
    return m_commands.back();
}

// Tests the bounding box, so a rotated quad may count as touching when only its box does. Contact
// with an edge counts.
bool DrawList::OnScreen(const std::array<Vector2, 4>& corners, float width, float height) {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return x1 >= 0.0f && y1 >= 0.0f && x0 <= width && y0 <= height;
}

void DrawList::AddQuad(const Texture* texture, const std::array<Vector2, 4>& corners,
                       const std::array<Vector2, 4>& uvs, const std::array<Color, 4>& colors) {
    // The command first: a new one starts at the indices about to be added.
    DrawCommand& command = CommandFor(texture);
    const int base = static_cast<int>(m_vertices.size());
    for (int i = 0; i < 4; ++i) m_vertices.push_back({corners[i], colors[i], uvs[i]});
    // Two triangles share the diagonal from corner 0 to corner 2; with 8 vertices already stored
    // they are 8, 9, 10 and 8, 10, 11.
    for (int i : {0, 1, 2, 0, 2, 3}) m_indices.push_back(base + i);
    command.indexCount += 6;
}

void DrawList::AddTriangles(const Texture* texture, std::span<const DrawVertex> vertices,
                            std::span<const int> indices) {
    // Returns before CommandFor, so no command with zero indices is made.
    if (indices.empty()) return;
    DrawCommand& command = CommandFor(texture);
    const int base = static_cast<int>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    for (int index : indices) m_indices.push_back(base + index);
    command.indexCount += static_cast<std::uint32_t>(indices.size());
}

bool DrawList::SameDrawingAs(const DrawList& other) const {
    static_assert(sizeof(DrawVertex) == 8 * sizeof(float), "vertices are compared as plain floats");
    // Comparing bytes needs vertices without padding, hence the assertion. It is stricter than
    // comparing floats: 0.0 and -0.0 count as different. The empty case is split off because
    // data() may then be null, which memcmp does not allow.
    return m_commands == other.m_commands && m_indices == other.m_indices &&
           m_vertices.size() == other.m_vertices.size() &&
           (m_vertices.empty() ||
            std::memcmp(m_vertices.data(), other.m_vertices.data(), m_vertices.size() * sizeof(DrawVertex)) == 0);
}

void DrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    // Without this the last clip of one frame would cut the start of the next.
    m_clip.reset();
}

}  // namespace quodra
