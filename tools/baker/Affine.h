// A 2D affine transform as SVG writes it (x' = a x + c y + e, y' = b x + d y + f), and
// the reading of an SVG transform attribute (matrix, translate, scale, rotate, skewX,
// skewY), so the outline is measured where the picture draws it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::bake {

struct Point {
    double x = 0.0;  // pixels of the SVG's user space
    double y = 0.0;
};

class Affine {
public:
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The transform that applies other first, then this.
    Affine Then(const Affine& other) const;

    // Empty text is the identity. On a malformed list, returns nothing and sets error.
    static std::optional<Affine> Parse(std::string_view text, std::string& error);
};

}  // namespace quodra::bake
