// The silhouette line the dot-to-dot is placed on: path data read in every form SVG
// writes it, curves followed, and waypoints at equal arc length from the path's start.
#include "Affine.h"
#include "BakeError.h"
#include "Outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace quodra::bake {
namespace {

double Distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

Outline Read(const std::string& data, const std::string& transform = {}) {
    std::string error;
    const std::optional<Affine> affine = Affine::Parse(transform, error);
    EXPECT_TRUE(affine) << error;
    return Outline::FromPathData(data, affine.value_or(Affine{}), "test.svg", "path#outline");
}

// The smallest distance from p to the flattened line.
double DistanceToLine(const Outline& outline, Point p) {
    double best = 1e9;
    const std::vector<Point>& points = outline.Points();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point a = points[i - 1], b = points[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, Distance(p, {a.x + t * dx, a.y + t * dy}));
    }
    return best;
}

// The same 600-pixel square, written in each way the path syntax allows.
TEST(OutlineTest, ASquareInEveryNotationGivesTheSameEvenWaypoints) {
    struct Case {
        const char* what;
        const char* data;
        const char* transform;
    };
    const Case cases[] = {
        {"absolute lines", "M 212 212 L 812 212 L 812 812 L 212 812 Z", ""},
        {"relative lines, implicit repeats, commas", "m212,212 l600,0 0,600 -600,0 z", ""},
        {"horizontal and vertical, closed by ending on the start", "M212 212H812V812H212V212", ""},
        {"relative horizontal and vertical, signs packed", "M212 212h600v600h-600v-600z", ""},
        {"moveto followed by implicit lines", "M 212 212 812 212 812 812 212 812 Z", ""},
        {"under a transform", "M 0 0 L 300 0 L 300 300 L 0 300 Z", "translate(212 212) scale(2)"},
        // Turned a quarter about the centre, this path becomes the square above.
        {"under a rotation about the centre", "M 212 812 L 212 212 L 812 212 L 812 812 Z", "rotate(90 512 512)"},
    };
    const std::vector<Point> expected = {{212, 212}, {512, 212}, {812, 212}, {812, 512}, {812, 812},
                                         {512, 812}, {212, 812}, {212, 512}, {212, 212}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outline outline = Read(c.data, c.transform);
        EXPECT_NEAR(outline.Length(), 2400.0, 1e-6);
        const std::vector<Point> waypoints = outline.Waypoints(9);
        ASSERT_EQ(waypoints.size(), expected.size());
        for (std::size_t k = 0; k + 1 < waypoints.size(); ++k) {
            const Point want = expected[k];
            EXPECT_NEAR(waypoints[k].x, want.x, 1e-6) << "waypoint " << k;
            EXPECT_NEAR(waypoints[k].y, want.y, 1e-6) << "waypoint " << k;
        }
        EXPECT_EQ(waypoints.back().x, waypoints.front().x);
        EXPECT_EQ(waypoints.back().y, waypoints.front().y);
    }
}

TEST(OutlineTest, ACircleOfCubicsGetsWaypointsEvenlyRoundIt) {
    const double r = 300.0, k = 0.5522847498 * r;
    const std::string d = "M 812 512 C 812 " + std::to_string(512 + k) + " " + std::to_string(512 + k) + " 812 512 812 C " +
                          std::to_string(512 - k) + " 812 212 " + std::to_string(512 + k) + " 212 512 C 212 " +
                          std::to_string(512 - k) + " " + std::to_string(512 - k) + " 212 512 212 C " +
                          std::to_string(512 + k) + " 212 812 " + std::to_string(512 - k) + " 812 512 Z";
    const Outline outline = Read(d);
    // Four cubics are a circle within a few hundredths of a percent.
    EXPECT_NEAR(outline.Length(), 2 * std::numbers::pi * r, 2 * std::numbers::pi * r * 4e-4);
    for (const int count : {8, 13, 16}) {
        SCOPED_TRACE(count);
        const std::vector<Point> waypoints = outline.Waypoints(count);
        ASSERT_EQ(waypoints.size(), static_cast<std::size_t>(count));
        EXPECT_NEAR(waypoints.front().x, 812.0, 1e-9);
        EXPECT_NEAR(waypoints.front().y, 512.0, 1e-9);
        EXPECT_EQ(waypoints.back().x, waypoints.front().x);
        EXPECT_EQ(waypoints.back().y, waypoints.front().y);
        // Equal arcs of a circle have equal chords.
        const double chord = 2 * r * std::sin(std::numbers::pi / (count - 1));
        for (int i = 0; i + 1 < count; ++i) {
            EXPECT_NEAR(Distance(waypoints[i], waypoints[i + 1]), chord, 0.6) << "hop " << i;
            EXPECT_NEAR(Distance(waypoints[i], {512, 512}), r, 0.2) << "waypoint " << i;
        }
        // Clockwise on screen (y down): the second waypoint is below the first.
        EXPECT_GT(waypoints[1].y, waypoints[0].y);
    }
}

TEST(OutlineTest, CurvesPassWhereTheirControlPointsPutThem) {
    struct Case {
        const char* what;
        const char* data;
        Point onCurve;  // the curve's point at t = 0.5
    };
    const Case cases[] = {
        {"quadratic", "M 100 500 Q 512 100 924 500 Z", {512, 300}},
        {"relative quadratic", "M 100 500 q 412 -400 824 0 z", {512, 300}},
        {"smooth quadratic reflects the last control point", "M 100 500 Q 300 300 512 500 T 924 500 Z", {721, 600}},
        {"relative smooth quadratic", "M 100 500 q 200 -200 412 0 t 412 0 z", {721, 600}},
        {"smooth cubic reflects the last control point", "M 100 500 C 100 300 400 300 512 500 S 924 700 924 500 Z",
         {760, 650}},
        {"relative smooth cubic", "M 100 500 c 0 -200 300 -200 412 0 s 412 200 412 0 z", {760, 650}},
        {"smooth cubic after a line uses the current point", "M 100 500 L 512 500 S 924 800 924 500 Z",
         {0.125 * 512 + 0.375 * 512 + 0.375 * 924 + 0.125 * 924, 0.125 * 500 + 0.375 * 500 + 0.375 * 800 + 0.125 * 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outline outline = Read(c.data);
        EXPECT_LT(DistanceToLine(outline, c.onCurve), 0.05);
    }
}

TEST(OutlineTest, PointsBetweenTwoArcLengthsFollowTheLine) {
    const Outline outline = Read("M 212 212 L 812 212 L 812 812 L 212 812 Z");
    // Round the first corner: from 300 px along the top to 300 px down the right side.
    const std::vector<Point> part = outline.Between(300, 900);
    ASSERT_GE(part.size(), 3u);
    EXPECT_NEAR(part.front().x, 512, 1e-9);
    EXPECT_NEAR(part.front().y, 212, 1e-9);
    EXPECT_NEAR(part.back().x, 812, 1e-9);
    EXPECT_NEAR(part.back().y, 512, 1e-9);
    bool corner = false;
    for (const Point p : part) corner = corner || (p.x == 812 && p.y == 212);
    EXPECT_TRUE(corner) << "the corner between the two arc lengths is on the way";
    // The last stretch ends exactly on the start.
    const std::vector<Point> last = outline.Between(2100, outline.Length());
    EXPECT_EQ(last.back().x, 212);
    EXPECT_EQ(last.back().y, 212);
}

}  // namespace
}  // namespace quodra::bake
