// The coverage test of the scratch colouring mission: how much of the white picture's
// opaque area the mask has painted. The picture is read once per level (Setup); the mask
// once per released stroke (UpdatePicture), never per frame.
#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quodra {

class RenderTexture;
class Texture;

class CheckTransparency : public Component {
public:
    // Forgets both pictures, then reads the white picture's pixels and counts those whose
    // alpha is not 0. A null texture counts as a picture with nothing to paint.
    void Setup(const std::shared_ptr<Texture>& mainTexture);
    // Copies the mask's values and returns the coverage test. False (with a warning) when
    // the mask's size is not the picture's, since pixel i of one must lie under pixel i of
    // the other. A picture with no opaque pixel passes at once: there is nothing to paint.
    bool UpdatePicture(const RenderTexture& splatTexture);

    // More than 90 % painted: painted x 100 > 90 x opaque, in 64 bits (exactly 90 % fails).
    static bool IsCovered(std::int64_t painted, std::int64_t opaque);

    // Pixels of the white picture whose alpha is not 0.
    std::int64_t NonTransparentPixels() const { return m_nonTransparentPixels; }
    // Opaque pixels the last mask painted (red value not 0).
    std::int64_t PaintedPixels() const { return m_paintedPixels; }
    int Width() const { return m_width; }    // of the white picture, pixels
    int Height() const { return m_height; }  // of the white picture, pixels

    // The coverage count alone: pixels i with mainRgba[4i + 3] != 0 and mask[i] != 0.
    static std::int64_t CountPainted(const std::vector<std::uint8_t>& mainRgba, const std::vector<std::uint8_t>& mask);

private:
    // 8-bit RGBA, row by row from the bottom row, left to right.
    std::vector<std::uint8_t> m_mainPicture;
    // The last copy of the mask: one red value per pixel, same order.
    std::vector<std::uint8_t> m_splatPicture;
    std::int64_t m_nonTransparentPixels = 0;
    std::int64_t m_paintedPixels = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace quodra
