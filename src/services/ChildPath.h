// Finds a descendant by a slash-separated path of child names ("Content/SoundToggle"),
// the way scenes name the parts a widget expects under it.
#pragma once

#include <string_view>

namespace quodra {

class Transform;

class ChildPath {
public:
    // Each segment names a direct child of the previous one; null as soon as one is
    // missing. Empty segments (a leading, trailing or doubled slash) are skipped.
    static Transform* Find(const Transform& root, std::string_view path);
};

}  // namespace quodra
