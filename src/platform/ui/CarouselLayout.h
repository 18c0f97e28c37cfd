// Where the items of a carousel stand for a scroll position: the arithmetic behind
// CarouselView's placing of its cells, and the wrapping both it and CarouselScroller use.
// Positions are in items (2.0: item 2 is where the view centres); places are 0-1 along
// the strip. Item i stands at scrollOffset + (i - position) x cellInterval; looping,
// (i - position) is the representative modulo the count nearest 0, so no item shows twice.
#pragma once

#include <vector>

namespace quodra {

struct CarouselPlace {
    int index = 0;       // the item
    float place = 0.0f;  // 0-1 along the strip, 0.5 its centre
    bool operator==(const CarouselPlace&) const = default;
};

class CarouselLayout {
public:
    float cellInterval = 0.25f;  // normalised distance between neighbouring items; above 0
    float scrollOffset = 0.5f;   // where the item at the position stands, 0-1
    bool loop = false;

    // The items whose place is within 0-1 (both ends included), by ascending place. None
    // for no items, a position that is not finite or an interval that is not above 0.
    std::vector<CarouselPlace> Visible(int count, float position) const;
    // Cells enough for every item that can be visible at once: ceil(1 / cellInterval) + 1,
    // never more than count.
    int CellCount(int count) const;
    // How far an item is from the position, in items (negative before it).
    float Offset(int index, int count, float position) const;

    // value modulo count within [0, count), negative values included; 0 when count < 1.
    static float Wrap(float value, int count);
    static int Wrap(int value, int count);
    // The representative of difference modulo count nearest 0, within [-count/2, count/2).
    static float Nearest(float difference, int count);
};

}  // namespace quodra
