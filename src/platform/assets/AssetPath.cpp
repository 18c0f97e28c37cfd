/*
 * Turns a relative path into an absolute one that cannot leave its folder. Both confining methods
 * start with Resolve, which checks the text and makes the folder canonical, then walk down segment
 * by segment and look for symbolic links. Confine follows a link that stays inside the folder,
 * while ConfineWithoutLinks refuses it. Nothing has to exist yet: from the first missing segment
 * on, the rest is appended as text.
 */
#include "platform/assets/AssetPath.h"

#include <vector>

namespace quodra {
namespace {

// Keeps empty pieces so that Check can refuse them: "a//b" gives "a", "", "b", and "a/" gives "a",
// "". The views point into the argument, which must outlive them.
std::vector<std::string_view> Segments(std::string_view relative) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relative.find('/', start);
        segments.push_back(relative.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// The relative path's own check, then the folder made absolute and canonical: "" or why not.
std::string Resolve(const std::filesystem::path& root, std::string_view relative, std::filesystem::path& base) {
    if (std::string reason = AssetPath::Check(relative); !reason.empty()) return reason;
    std::error_code ec;
    base = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (ec || base.empty()) return "the folder " + root.string() + " cannot be resolved: " + ec.message();
    return {};
}

}  // namespace

std::string AssetPath::Check(std::string_view relative) {
    if (relative.empty()) return "the path is empty";
    if (relative.size() > kMaxPathBytes)
        return "the path is " + std::to_string(relative.size()) + " bytes, more than " +
               std::to_string(kMaxPathBytes);
    if (relative.front() == '/') return "the path is absolute";
    for (const char c : relative) {
        if (c == '\\') return "the path contains a backslash";
        if (c == ':') return "the path contains a colon (a drive or stream name)";
        // The cast keeps UTF-8 text acceptable: where char is signed, bytes from 0x80 up are
        // negative and would compare as below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the path contains a control character";
    }
    for (const std::string_view segment : Segments(relative)) {
        if (segment.empty()) return "the path has an empty segment";
        if (segment == "..") return "the path goes up with '..'";
        if (segment == ".") return "the path has a '.' segment";
        if (segment.size() > kMaxSegmentBytes)
            return "a segment of the path is longer than " + std::to_string(kMaxSegmentBytes) + " bytes";
    }
    return {};
}

// Compares whole path elements, not characters, so "/data/content2" is not below "/data/content".
bool AssetPath::IsBelow(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        // A trailing separator shows up as an empty last element of the folder.
        if (f->empty() && std::next(f) == folder.end()) break;
        if (p == path.end() || *f != *p) return false;
    }
    // The folder itself is not below itself: something must be left after its last element.
    return p != path.end() && !p->empty();
}

AssetPath::Confined AssetPath::Confine(const std::filesystem::path& root, std::string_view relative) {
    namespace fs = std::filesystem;
    fs::path base;
    if (std::string reason = Resolve(root, relative, base); !reason.empty()) return {{}, std::move(reason)};
    std::error_code ec;

    // Walk down one segment at a time, resolving each link where it is met: a link's
    // target decides where the rest of the path goes.
    fs::path current = base;
    const std::vector<std::string_view> segments = Segments(relative);
    std::size_t i = 0;
    for (; i < segments.size(); ++i) {
        const fs::path next = current / fs::path(std::string(segments[i]));
        // symlink_status describes the link itself; status would follow it, and no link would be
        // noticed.
        const fs::file_status status = fs::symlink_status(next, ec);
        if (ec || !fs::exists(status)) break;  // nothing below a missing segment can be a link
        if (fs::is_symlink(status)) {
            const fs::path target = fs::canonical(next, ec);
            if (ec) return {{}, "the symbolic link " + next.string() + " leads nowhere"};
            // Tested at once, before the target is used as the starting point for the next
            // segment.
            if (!IsBelow(base, target))
                return {{}, "the symbolic link " + next.string() + " leads out of " + base.string()};
            // With "a" linking to "b" inside the root, "a/c" continues as "b/c", so links inside
            // "b" are met as well.
            current = target;
        } else {
            current = next;
        }
    }
    // The walk stopped at segment i, which is not yet part of current, so it is appended along
    // with those after it.
    for (; i < segments.size(); ++i) current /= fs::path(std::string(segments[i]));
    if (!IsBelow(base, current)) return {{}, "the path leads out of " + base.string()};
    return {current, {}};
}

// Needs no IsBelow at the end: Check has refused ".." and no link is followed, so appending
// segments can only lead down from the base.
AssetPath::Confined AssetPath::ConfineWithoutLinks(const std::filesystem::path& root, std::string_view relative) {
    namespace fs = std::filesystem;
    fs::path base;
    if (std::string reason = Resolve(root, relative, base); !reason.empty()) return {{}, std::move(reason)};
    std::error_code ec;
    fs::path current = base;
    bool beyond = false;  // below a segment that does not exist, nothing can be a link
    for (const std::string_view segment : Segments(relative)) {
        current /= fs::path(std::string(segment));
        // The segment is already appended; only the look at the disk is skipped.
        if (beyond) continue;
        const fs::file_status status = fs::symlink_status(current, ec);
        if (ec || !fs::exists(status)) {
            beyond = true;
            continue;
        }
        if (fs::is_symlink(status)) return {{}, "the symbolic link " + current.string() + " is not followed"};
    }
    return {current, {}};
}

}  // namespace quodra
