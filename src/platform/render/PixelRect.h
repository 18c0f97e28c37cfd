// A rectangle of whole pixels with the origin at the bottom-left pixel, as textures and
// render textures count them: the area a change touched.
#pragma once

#include <algorithm>

namespace quodra {

// An empty rectangle has width or height 0.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect Union(const PixelRect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        const int x0 = std::min(x, o.x);
        const int y0 = std::min(y, o.y);
        const int x1 = std::max(x + width, o.x + o.width);
        const int y1 = std::max(y + height, o.y + o.height);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The part inside both; empty when they do not meet.
    PixelRect Intersect(const PixelRect& o) const {
        const int x0 = std::max(x, o.x);
        const int y0 = std::max(y, o.y);
        const int x1 = std::min(x + width, o.x + o.width);
        const int y1 = std::min(y + height, o.y + o.height);
        if (x0 >= x1 || y0 >= y1) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace quodra
