/*
 * Composes 2D affine transforms and reads an SVG transform list into a single one. Parse walks the
 * text with a cursor that it shares with Skip, turns each name(values) item into a matrix, and
 * folds that into a running total with Then. Since Then applies its argument first, the item
 * written last acts on a point first, as SVG has it: "translate(10) scale(2)" takes x = 3 to 16. A
 * malformed list leaves through the error string and an empty optional.
 */
#include "Affine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace quodra::bake {
namespace {

bool IsSeparator(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ','; }

void Skip(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
}

Affine Matrix(double a, double b, double c, double d, double e, double f) {
    Affine m;
    m.a = a, m.b = b, m.c = c, m.d = d, m.e = e, m.f = f;
    return m;
}

}  // namespace

// The linear part is the matrix product of this and o. The offset of o passes through this linear
// part before this offset is added, so swapping the operands gives a different transform.
Affine Affine::Then(const Affine& o) const {
    return Matrix(a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                  b * o.e + d * o.f + f);
}

std::optional<Affine> Affine::Parse(std::string_view text, std::string& error) {
    Affine total;
    std::size_t at = 0;
    Skip(text, at);
    while (at < text.size()) {
        const std::size_t nameStart = at;
        while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
        const std::string name(text.substr(nameStart, at - nameStart));
        Skip(text, at);
        if (name.empty() || at >= text.size() || text[at] != '(') {
            error = "the transform \"" + std::string(text) + "\" is not a list of name(values)";
            return std::nullopt;
        }
        ++at;
        std::vector<double> values;
        for (;;) {
            // Commas and spaces are skipped alike, so "()" gives no values and the count is judged
            // per transform further down.
            Skip(text, at);
            if (at < text.size() && text[at] == ')') break;
            double value = 0.0;
            if (at < text.size() && text[at] == '+') ++at;  // from_chars takes no plus sign
            // An unclosed list fails here too: with no text left, from_chars reports an error
            // instead of the loop running on.
            const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
            if (ec != std::errc() || end == text.data() + at) {
                error = "the transform \"" + std::string(text) + "\" has a value that is not a number";
                return std::nullopt;
            }
            values.push_back(value);
            at = static_cast<std::size_t>(end - text.data());
        }
        ++at;  // ')'
        const std::size_t n = values.size();
        const auto wrong = [&]() {
            error = "the transform \"" + std::string(text) + "\": " + name + " with " + std::to_string(n) + " values";
            return std::nullopt;
        };
        // Worked out before the count is checked, hence the guard on an empty list. Only rotate
        // and the skews use it.
        const double radians = n > 0 ? values[0] * std::numbers::pi / 180.0 : 0.0;
        Affine step;
        if (name == "matrix") {
            if (n != 6) return wrong();
            step = Matrix(values[0], values[1], values[2], values[3], values[4], values[5]);
        } else if (name == "translate") {
            if (n != 1 && n != 2) return wrong();
            step = Matrix(1, 0, 0, 1, values[0], n == 2 ? values[1] : 0.0);
        } else if (name == "scale") {
            if (n != 1 && n != 2) return wrong();
            step = Matrix(values[0], 0, 0, n == 2 ? values[1] : values[0], 0, 0);
        } else if (name == "rotate") {
            if (n != 1 && n != 3) return wrong();
            const Affine turn = Matrix(std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0);
            // With a centre, the point is moved by minus the centre, turned, and moved back:
            // "rotate(90 10 0)" leaves (10, 0) in place and takes (20, 0) to (10, 10).
            step = n == 1 ? turn
                          : Matrix(1, 0, 0, 1, values[1], values[2]).Then(turn).Then(Matrix(1, 0, 0, 1, -values[1], -values[2]));
        } else if (name == "skewX") {
            if (n != 1) return wrong();
            step = Matrix(1, 0, std::tan(radians), 1, 0, 0);
        } else if (name == "skewY") {
            if (n != 1) return wrong();
            step = Matrix(1, std::tan(radians), 0, 1, 0, 0);
        } else {
            error = "the transform \"" + std::string(text) + "\" uses \"" + name + "\", which is no SVG transform";
            return std::nullopt;
        }
        total = total.Then(step);
        Skip(text, at);
    }
    return total;
}

}  // namespace quodra::bake
