/*
 * Turns SVG path data into one closed line of points and answers questions by distance along it.
 * FromPathData runs the loop: PathReader cuts the text into commands and numbers, and Flattener
 * maps the points through the transform and splits curves into short lines. The result is two
 * arrays of equal size, the points and the length reached at each, starting at 0 and never
 * falling. At, Waypoints and Between depend on that order and on the last point being equal to the
 * first.
 */
#include "Outline.h"

#include "BakeError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace quodra::bake {
namespace {

constexpr double kFlatteningStep = 0.5;  // pixels of control polygon per flattened piece
constexpr double kClosingTolerance = 0.5;  // pixels between the end and the start of an unclosed path

double Distance(Point p, Point q) { return std::hypot(q.x - p.x, q.y - p.y); }

std::string Describe(Point p) {
    std::ostringstream text;
    text << "(" << std::round(p.x * 10) / 10 << ", " << std::round(p.y * 10) / 10 << ")";
    return text.str();
}

// Reads forward only, with m_at as its one moving state. It holds a view and two references, so
// the data, the file and the element must outlive it.
class PathReader {
public:
    PathReader(std::string_view data, const std::filesystem::path& file, const std::string& element)
        : m_data(data), m_file(file), m_element(element) {}

    bool AtEnd() {
        SkipSeparators();
        return m_at >= m_data.size();
    }
    // Tells whether another group of arguments follows without a new letter, as in "L 10 10 20
    // 20".
    bool NextIsNumber() {
        SkipSeparators();
        if (m_at >= m_data.size()) return false;
        const char c = m_data[m_at];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    char Command() {
        SkipSeparators();
        // There is no bounds test here: the caller must have seen AtEnd return false first.
        const char c = m_data[m_at];
        if (!std::isalpha(static_cast<unsigned char>(c)))
            Fail("the path data has '" + std::string(1, c) + "' at character " + std::to_string(m_at + 1) +
                 " where a command letter belongs");
        ++m_at;
        return c;
    }
    // A number ends where the next character no longer fits it, so "10-5" reads as 10 and then -5,
    // and "0.5.5" as 0.5 and then .5.
    double Number() {
        SkipSeparators();
        std::size_t at = m_at;
        if (at < m_data.size() && m_data[at] == '+') ++at;  // from_chars takes no plus sign
        double value = 0.0;
        const auto [end, ec] = std::from_chars(m_data.data() + at, m_data.data() + m_data.size(), value);
        // from_chars also accepts words such as inf and nan, which the finite test turns away.
        if (ec != std::errc() || end == m_data.data() + at || !std::isfinite(value))
            Fail("the path data lacks a number at character " + std::to_string(m_at + 1));
        m_at = static_cast<std::size_t>(end - m_data.data());
        return value;
    }
    Point Pair() {
        const double x = Number();
        return {x, Number()};
    }
    [[noreturn]] void Fail(const std::string& reason) const { throw BakeError(m_file, m_element, reason); }

private:
    void SkipSeparators() {
        while (m_at < m_data.size() &&
               (std::isspace(static_cast<unsigned char>(m_data[m_at])) || m_data[m_at] == ','))
            ++m_at;
    }

    std::string_view m_data;
    std::size_t m_at = 0;
    const std::filesystem::path& m_file;
    const std::string& m_element;
};

// Collects the flattened line in picture pixels; curves are mapped point by point, which
// an affine transform allows.
class Flattener {
public:
    explicit Flattener(const Affine& transform) : m_transform(transform) {}

    void Start(Point p) { m_points.push_back(m_transform.Apply(p)); }
    void Line(Point to) { m_points.push_back(m_transform.Apply(to)); }
    void Cubic(Point p0, Point p1, Point p2, Point p3) {
        // The control points are mapped before anything is measured, so the number of pieces
        // follows the size in the picture and not the size in the path's own units.
        const Point q0 = m_transform.Apply(p0), q1 = m_transform.Apply(p1), q2 = m_transform.Apply(p2),
                    q3 = m_transform.Apply(p3);
        const double polygon = Distance(q0, q1) + Distance(q1, q2) + Distance(q2, q3);
        // The control polygon is never shorter than the curve, so its length is a cautious
        // measure. 100 px give 200 pieces, 1 px gives the minimum of 4, and from 4096 px on the
        // cap of 8192 holds.
        const int pieces = std::clamp(static_cast<int>(std::ceil(polygon / kFlatteningStep)), 4, 8192);
        // Starts at 1 because the curve's first point is already the last one in the list. At the
        // final piece t is 1 and u is 0, which gives q3 exactly.
        for (int i = 1; i <= pieces; ++i) {
            const double t = static_cast<double>(i) / pieces, u = 1.0 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            m_points.push_back({w0 * q0.x + w1 * q1.x + w2 * q2.x + w3 * q3.x,
                                w0 * q0.y + w1 * q1.y + w2 * q2.y + w3 * q3.y});
        }
    }
    void Quadratic(Point p0, Point p1, Point p2) {
        // The same curve as a cubic.
        Cubic(p0, {p0.x + 2.0 / 3.0 * (p1.x - p0.x), p0.y + 2.0 / 3.0 * (p1.y - p0.y)},
              {p2.x + 2.0 / 3.0 * (p1.x - p2.x), p2.y + 2.0 / 3.0 * (p1.y - p2.y)}, p2);
    }
    std::vector<Point>& Points() { return m_points; }

private:
    Affine m_transform;
    std::vector<Point> m_points;
};

}  // namespace

Outline Outline::FromPathData(std::string_view data, const Affine& transform, const std::filesystem::path& file,
                              const std::string& element) {
    PathReader reader(data, file, element);
    Flattener line(transform);
    // These stay in the path's own coordinates, before the transform; relative commands and
    // reflected control points are worked out there.
    Point current, start, lastControl;
    char previous = 0;
    bool started = false, closed = false;
    while (!reader.AtEnd()) {
        const char command = reader.Command();
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        if (upper == 'A')
            reader.Fail("the path uses an arc ('" + std::string(1, command) +
                        "'), which the baker does not follow; draw the curve with C or Q");
        // Any command after Z ends here, even a second Z.
        if (closed)
            reader.Fail("the path has more than one sub-path (it goes on after its 'Z'); the outline must be one "
                        "closed path");
        if (upper == 'M') {
            if (started) reader.Fail("the path has more than one sub-path; the outline must be one closed path");
        } else if (!started) {
            reader.Fail("the path data must begin with M");
        }
        // Reads current at the time of the call. The curve cases change current only after their
        // last pair, so all pairs of a relative curve count from its start.
        const auto offset = [&](Point p) { return relative ? Point{current.x + p.x, current.y + p.y} : p; };
        bool first = true;
        // One pass per group of arguments under the same letter: "M 0 0 10 0 10 10" is a start and
        // two lines.
        do {
            switch (upper) {
                case 'M':
                    if (first) {
                        current = start = offset(reader.Pair());
                        line.Start(current);
                        started = true;
                    } else {
                        current = offset(reader.Pair());  // further pairs are lines
                        line.Line(current);
                    }
                    lastControl = current;
                    break;
                case 'L':
                    current = offset(reader.Pair());
                    line.Line(current);
                    lastControl = current;
                    break;
                case 'H':
                    current.x = reader.Number() + (relative ? current.x : 0.0);
                    line.Line(current);
                    lastControl = current;
                    break;
                case 'V':
                    current.y = reader.Number() + (relative ? current.y : 0.0);
                    line.Line(current);
                    lastControl = current;
                    break;
                case 'C': {
                    const Point p1 = offset(reader.Pair()), p2 = offset(reader.Pair()), p3 = offset(reader.Pair());
                    line.Cubic(current, p1, p2, p3);
                    lastControl = p2, current = p3;
                    break;
                }
                case 'S': {
                    const bool smooth = previous == 'C' || previous == 'S';
                    // The last control point is mirrored through the current point: with current
                    // (100, 50) and lastControl (80, 40) it becomes (120, 60). After any command
                    // but C or S, the current point itself is used.
                    const Point p1 = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
                    const Point p2 = offset(reader.Pair()), p3 = offset(reader.Pair());
                    line.Cubic(current, p1, p2, p3);
                    lastControl = p2, current = p3;
                    break;
                }
                case 'Q': {
                    const Point p1 = offset(reader.Pair()), p2 = offset(reader.Pair());
                    line.Quadratic(current, p1, p2);
                    lastControl = p1, current = p2;
                    break;
                }
                case 'T': {
                    const bool smooth = previous == 'Q' || previous == 'T';
                    const Point p1 = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
                    const Point p2 = offset(reader.Pair());
                    line.Quadratic(current, p1, p2);
                    // The mirrored point is stored, so a run of T commands goes on mirroring from
                    // one to the next.
                    lastControl = p1, current = p2;
                    break;
                }
                case 'Z':
                    // Drawn even if the path is already back at its start; the zero-length step is
                    // dropped when the lengths are built.
                    line.Line(start);
                    current = lastControl = start;
                    closed = true;
                    break;
                default:
                    reader.Fail("the path uses '" + std::string(1, command) + "', which is no SVG path command");
            }
            // Set inside the loop, so a second group under one S or T sees the first as its
            // predecessor.
            previous = upper;
            first = false;
        } while (upper != 'Z' && reader.NextIsNumber());
    }
    if (!started) reader.Fail("the path has no data");

    std::vector<Point>& points = line.Points();
    const Point begin = points.front();
    if (!closed) {
        // Measured in picture pixels, after the transform. An end 0.3 px from the start is
        // accepted and moved onto it below; one 0.6 px away is refused.
        if (Distance(points.back(), begin) > kClosingTolerance)
            reader.Fail("the path does not close: it ends at " + Describe(points.back()) + ", away from its start " +
                        Describe(begin) + "; end it with Z");
    }
    points.back() = begin;  // exactly closed, so the last waypoint is the first

    Outline outline;
    outline.m_points.reserve(points.size());
    outline.m_lengths.reserve(points.size());
    double length = 0.0;
    for (const Point p : points) {
        // Repeated points (a Z on the start, a zero-length segment) add nothing.
        if (!outline.m_points.empty()) {
            const double step = Distance(outline.m_points.back(), p);
            if (step == 0.0) continue;
            length += step;
        }
        outline.m_points.push_back(p);
        outline.m_lengths.push_back(length);
    }
    if (outline.m_points.size() < 3 || length < 1.0) reader.Fail("the path encloses nothing: it has no length");
    outline.m_points.back() = begin;
    return outline;
}

Point Outline::At(double s) const {
    // Any distance is wrapped into one lap: on 400 px, 450 becomes 50 and -50 becomes 350. The
    // full length becomes 0, the start.
    const double total = Length();
    s = std::fmod(s, total);
    if (s < 0) s += total;
    // Finds the first point beyond s, so s lies between i - 1 and i. With lengths 0, 10, 30 and s
    // = 15, i is 2 and t is (15 - 10) / 20 = 0.25.
    const auto next = std::upper_bound(m_lengths.begin(), m_lengths.end(), s);
    // Rounding can bring a tiny negative s up to the total itself; the start is then the right
    // point, as the line is closed.
    if (next == m_lengths.end()) return m_points.front();
    const std::size_t i = static_cast<std::size_t>(next - m_lengths.begin());  // >= 1: m_lengths[0] is 0
    const double span = m_lengths[i] - m_lengths[i - 1];
    const double t = span > 0 ? (s - m_lengths[i - 1]) / span : 0.0;
    const Point p = m_points[i - 1], q = m_points[i];
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

std::vector<Point> Outline::Waypoints(int count) const {
    std::vector<Point> points;
    // Also keeps the division below from dividing by zero when count is 1.
    if (count < 2) return points;
    // The first and last waypoints share a place, so count points make count - 1 steps: 5 on 400
    // px lie at 0, 100, 200, 300 and the start again.
    const double step = Length() / (count - 1);
    for (int k = 0; k + 1 < count; ++k) points.push_back(At(k * step));
    points.push_back(points.front());
    return points;
}

std::vector<Point> Outline::Between(double from, double to) const {
    from = std::clamp(from, 0.0, Length());
    // A to before from is raised to from, which gives the same point twice, not a reversed piece.
    to = std::clamp(to, from, Length());
    // At would wrap the full length to 0, so the end is taken straight from the last point.
    std::vector<Point> points{from >= Length() ? m_points.back() : At(from)};
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_lengths[i] > from && m_lengths[i] < to) points.push_back(m_points[i]);
    points.push_back(to >= Length() ? m_points.back() : At(to));
    return points;
}

}  // namespace quodra::bake
