// Random picks and shuffles of lists, drawing from RandomSource.
#pragma once

#include "platform/core/Log.h"
#include "services/RandomSource.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace quodra {

class ListUtils {
public:
    // The element at a uniformly random index. The list must not be empty: an empty one
    // logs an error and gives a default value.
    template <class T>
    static T Random(const std::vector<T>& list) {
        if (list.empty()) {
            Log::Error("[ListUtils] Random called on an empty list");
            return T{};
        }
        return list[static_cast<std::size_t>(RandomSource::Range(0, Count(list)))];
    }

    // In place: for each position p from the first to the one before last, swaps it
    // with a uniformly random position from p to the last (p itself included). Lists of
    // fewer than 2 elements are left alone and draw nothing.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int count = Count(list);
        if (count < 2) return;
        for (int p = 0; p < count - 1; ++p) {
            const int j = RandomSource::Range(p, count);
            using std::swap;
            swap(list[static_cast<std::size_t>(p)], list[static_cast<std::size_t>(j)]);
        }
    }

private:
    template <class T>
    static int Count(const std::vector<T>& list) {
        return static_cast<int>(std::min<std::size_t>(list.size(), INT_MAX));
    }
};

}  // namespace quodra
