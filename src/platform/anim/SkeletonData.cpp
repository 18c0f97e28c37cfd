/*
 * Finds bones, slots and animations by name, giving the index that the rest of the data uses to
 * refer to them.
 */
#include "platform/anim/SkeletonData.h"

namespace quodra {
namespace {

template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
    // Compares exactly, case included; the first match wins.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

int SkeletonData::FindBone(std::string_view name) const { return IndexByName(bones, name); }
int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(slots, name); }
int SkeletonData::FindAnimation(std::string_view name) const { return IndexByName(animations, name); }

}  // namespace quodra
