// One frame's drawing, as textured, coloured triangles in screen pixels (origin at the
// top-left, y down, as the display counts them). World renderers and UI canvases append
// to it in drawing order; the backend draws it in one pass, batching commands that share
// a texture and a clip rectangle.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quodra {

class Texture;

struct DrawVertex {
    Vector2 position;  // screen pixels, top-left origin
    Color color;       // multiplies the texture; straight alpha
    Vector2 uv;        // 0-1 across the texture, (0, 0) its top-left
};

struct ClipRect {  // screen pixels, top-left origin
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ClipRect&) const = default;
};

struct DrawCommand {
    const Texture* texture = nullptr;  // null: plain colour
    std::optional<ClipRect> clip;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    bool operator==(const DrawCommand&) const = default;
};

class DrawList {
public:
    // Corners in order top-left, top-right, bottom-right, bottom-left.
    void AddQuad(const Texture* texture, const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                 const std::array<Color, 4>& colors);
    void AddQuad(const Texture* texture, const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                 Color color) {
        AddQuad(texture, corners, uvs, {color, color, color, color});
    }
    // Whether a quad (corners in pixels) touches the screen 0..width x 0..height.
    static bool OnScreen(const std::array<Vector2, 4>& corners, float width, float height);
    // Indices refer to `vertices` (0 is its first).
    void AddTriangles(const Texture* texture, std::span<const DrawVertex> vertices, std::span<const int> indices);

    // Applies to what is added until the next call; nullopt draws unclipped. Nested
    // clips are the caller's to intersect.
    void SetClip(std::optional<ClipRect> clip) { m_clip = clip; }
    const std::optional<ClipRect>& Clip() const { return m_clip; }

    void Clear();

    // The same triangles, colours, textures and clips, in the same order. The textures'
    // pixels are not compared: their versions are (see Texture::Version).
    bool SameDrawingAs(const DrawList& other) const;

    const std::vector<DrawVertex>& Vertices() const { return m_vertices; }
    const std::vector<int>& Indices() const { return m_indices; }
    const std::vector<DrawCommand>& Commands() const { return m_commands; }

private:
    DrawCommand& CommandFor(const Texture* texture);

    std::vector<DrawVertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<DrawCommand> m_commands;
    std::optional<ClipRect> m_clip;
};

}  // namespace quodra
