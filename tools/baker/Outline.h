// A level picture's silhouette as one closed line: read from SVG path data (M, L, H, V,
// C, S, Q, T, Z, absolute and relative; arcs are refused), curves flattened finely, then
// measured by arc length. The dot-to-dot waypoints, the line images and the dotted
// outline are all placed along it.
#pragma once

#include "Affine.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::bake {

class Outline {
public:
    // transform maps the path's own coordinates into picture pixels. Throws BakeError
    // naming file and element: malformed data, an arc, more than one sub-path, a path
    // that does not close, or one with no length.
    static Outline FromPathData(std::string_view data, const Affine& transform, const std::filesystem::path& file,
                                const std::string& element);

    double Length() const { return m_lengths.back(); }  // pixels
    // The point at arc length s from the start (s wraps around the closed line).
    Point At(double s) const;
    // count points at equal arc length, the first at the start and the last back on
    // it (so count - 1 equal steps). count >= 2.
    std::vector<Point> Waypoints(int count) const;
    // The line from arc length from to arc length to (0 <= from <= to <= Length()).
    std::vector<Point> Between(double from, double to) const;
    // The flattened line; its last point is its first.
    const std::vector<Point>& Points() const { return m_points; }

private:
    Outline() = default;

    std::vector<Point> m_points;
    std::vector<double> m_lengths;  // arc length at each point
};

}  // namespace quodra::bake
