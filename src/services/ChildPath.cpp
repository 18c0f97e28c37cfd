/*
 * Walks down from the root one path segment at a time, looking each name up under the last match.
 */
#include "services/ChildPath.h"

#include "platform/core/Transform.h"

namespace quodra {

Transform* ChildPath::Find(const Transform& root, std::string_view path) {
    const Transform* current = &root;
    Transform* found = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty()) continue;
        found = current->Find(segment);
        if (!found) return nullptr;
        current = found;
    }
    // Still null for an empty path or one made only of slashes: the root itself is never returned.
    return found;
}

}  // namespace quodra
