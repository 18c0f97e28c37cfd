/*
 * Turns a scroll position into the items in view and their places. Visible takes a range of
 * candidates wider than needed, wraps them to indices when looping and keeps those whose place is
 * within 0-1. When looping, Offset goes through Nearest, which builds on Wrap, so a place depends
 * on the index and not on the lap the candidate came from.
 */
#include "platform/ui/CarouselLayout.h"

#include <algorithm>
#include <cmath>

namespace quodra {

std::vector<CarouselPlace> CarouselLayout::Visible(int count, float position) const {
    std::vector<CarouselPlace> visible;
    if (count < 1 || !std::isfinite(position) || !(cellInterval > 0.0f) || !std::isfinite(cellInterval))
        return visible;
    // Candidates one step past each end, so that rounding never drops an item at an edge;
    // the place test below decides.
    const double before = -double(scrollOffset) / cellInterval;
    const double after = (1.0 - double(scrollOffset)) / cellInterval;
    // Interval 0.25, offset 0.5 and position 2 give -1 to 5; without looping that is cut to 0 to
    // 5, and item 5, at place 1.25, is dropped below.
    double first = std::floor(position + before) - 1.0;
    double last = std::ceil(position + after) + 1.0;
    if (!loop) {
        first = std::max(first, 0.0);
        last = std::min(last, double(count - 1));
    } else if (last - first >= count) {
        last = first + count - 1;  // every item once is all a loop can show
    }
    for (double k = first; k <= last; k += 1.0) {
        const int index = loop ? Wrap(static_cast<int>(std::fmod(k, double(count))), count) : static_cast<int>(k);
        const float place = scrollOffset + Offset(index, count, position) * cellInterval;
        if (!(place >= 0.0f && place <= 1.0f)) continue;
        if (std::any_of(visible.begin(), visible.end(), [index](const CarouselPlace& p) { return p.index == index; }))
            continue;
        visible.push_back({index, place});
    }
    std::sort(visible.begin(), visible.end(),
              [](const CarouselPlace& a, const CarouselPlace& b) { return a.place < b.place; });
    return visible;
}

int CarouselLayout::CellCount(int count) const {
    if (count < 1 || !(cellInterval > 0.0f) || !std::isfinite(cellInterval)) return 0;
    // Both ends count, so an interval of 0.25 needs 5 cells: 0, 0.25, 0.5, 0.75 and 1. The number
    // stays a double until it is known to be below count, since a tiny interval can exceed an int.
    const double cells = std::ceil(1.0 / cellInterval) + 1.0;
    return cells >= count ? count : static_cast<int>(cells);
}

float CarouselLayout::Offset(int index, int count, float position) const {
    const float difference = float(index) - position;
    return loop ? Nearest(difference, count) : difference;
}

float CarouselLayout::Wrap(float value, int count) {
    if (count < 1 || !std::isfinite(value)) return 0.0f;
    float r = std::fmod(value, float(count));
    if (r < 0.0f) r += float(count);
    // A tiny negative remainder plus count rounds to count itself.
    return r >= float(count) ? 0.0f : r;
}

int CarouselLayout::Wrap(int value, int count) {
    if (count < 1) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}

float CarouselLayout::Nearest(float difference, int count) {
    if (count < 1) return difference;
    // With 5 items a difference of 4 becomes 6.5, wraps to 1.5 and gives -1: the short way is one
    // item back.
    const float half = 0.5f * float(count);
    return Wrap(difference + half, count) - half;
}

}  // namespace quodra
