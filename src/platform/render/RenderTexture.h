// A one-channel 8-bit picture kept between frames: cameras that target it rasterise their
// line renderers into it on the CPU (strokes accumulate, nothing clears it but Clear), and
// the program reads it back directly. Values are 0-255; (0, 0) is the bottom-left pixel.
#pragma once

#include "platform/core/Vector.h"
#include "platform/render/PixelRect.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace quodra {

class RenderTexture {
public:
    // Sizes below 1 become 1 (with a warning line). Every value starts at 0.
    static std::shared_ptr<RenderTexture> Create(int width, int height);

    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return m_width; }    // pixels
    int Height() const { return m_height; }  // pixels

    // 0 outside the texture.
    std::uint8_t Value(int x, int y) const;
    // Every value, row by row from the bottom row, left to right: Values()[y * Width() + x].
    const std::vector<std::uint8_t>& Values() const { return m_values; }

    void Clear(std::uint8_t value = 0);
    void SetValue(int x, int y, std::uint8_t value);  // ignored outside the texture
    // Copies the values of `area` of source so that its corner lands on (x, y) here, as one
    // change; what falls outside either texture is left out. Source may be this texture
    // only when the two rectangles do not overlap.
    void CopyFrom(const RenderTexture& source, PixelRect area, int x, int y);

    // A stroke piece: the round-ended segment from a to b (pixels; pixel centres sit at
    // .5) of the given radius, written as max(current, value x coverage) with a one-pixel
    // soft edge. a == b stamps a disc.
    void DrawCapsule(Vector2 a, Vector2 b, float radius, std::uint8_t value);

    // Goes up at every change.
    std::uint64_t Version() const { return m_version; }
    // Goes up at every Clear, so a cache of what was drawn into it knows to start over.
    std::uint64_t Generation() const { return m_generation; }
    // The area changed after `version` (empty when nothing changed), or nullopt when the
    // change record does not reach back that far: treat the whole texture as changed.
    std::optional<PixelRect> ChangedSince(std::uint64_t version) const;

private:
    RenderTexture(int width, int height);
    void NoteChange(PixelRect area);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_values;
    std::uint64_t m_version = 1;
    std::uint64_t m_generation = 1;
    struct Change {
        std::uint64_t version;
        PixelRect area;
    };
    std::deque<Change> m_changes;  // the latest changes, oldest first
};

}  // namespace quodra
