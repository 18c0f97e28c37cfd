/*
 * Turns the file options of a command line into one problem text, or "" when there is none. The
 * data folder is looked at first, then each file to be written: against the game's own files, then
 * by what is at the path now, then by its first bytes. Last, the named files are compared with
 * each other. The first problem found ends the check. Paths are compared only after their links
 * are followed, and the tests query or read the file system without changing it.
 */
#include "platform/app/LaunchFileCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quodra {
namespace {

namespace fs = std::filesystem;

// The path with symbolic links followed, also a last link whose target does not exist yet
// (writing through it would create the target).
fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::absolute(path, error);
    if (error) return path.lexically_normal();
    // The limit of 40 hops ends a circle of links. A relative target counts from the folder
    // holding the link: /a/link pointing to b/c becomes /a/b/c.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(resolved, error)); ++hops) {
        const fs::path target = fs::read_symlink(resolved, error);
        if (error) break;
        resolved = target.is_absolute() ? target : resolved.parent_path() / target;
    }
    // The part of the path that exists is made canonical and the rest is appended as it stands, so
    // files not created yet can be compared too.
    const fs::path canonical = fs::weakly_canonical(resolved, error);
    return (error ? resolved : canonical).lexically_normal();
}

bool SameFile(const fs::path& a, const fs::path& b) {
    // Comparing the resolved names comes first because it also works for two files that do not
    // exist yet.
    if (Resolved(a) == Resolved(b)) return true;
    std::error_code error;
    return fs::equivalent(a, b, error);  // also hard links; false when either is missing
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    const fs::path inner = Resolved(path);
    const fs::path outer = Resolved(folder);
    // Compared by whole path components, so /data/cache2 is not inside /data/cache. The folder
    // counts as inside itself. A folder written with a trailing slash ends in an empty component,
    // which the second half of the test lets pass.
    const auto [innerAt, outerAt] = std::mismatch(inner.begin(), inner.end(), outer.begin(), outer.end());
    return outerAt == outer.end() || (std::next(outerAt) == outer.end() && outerAt->empty());
}

// The store's companions (journal, write-ahead log, copies moved aside when damaged) are
// named after it, beside it.
bool IsStoreFile(const fs::path& path, const fs::path& store) {
    if (SameFile(path, store)) return true;
    const fs::path file = Resolved(path);
    const fs::path storeFile = Resolved(store);
    // Any name in the store's folder that begins with the store's name counts: for a store
    // prefs.db, also prefs.db-journal.
    return file.parent_path() == storeFile.parent_path() &&
           file.filename().string().starts_with(storeFile.filename().string());
}

// The system's reason when this process may not write there, or "".
std::string CannotWrite(const fs::path& path) {
#if defined(_WIN32)
    if (_waccess(path.c_str(), 2) == 0) return "";
#else
    if (::access(path.c_str(), W_OK) == 0) return "";
#endif
    return std::strerror(errno);
}

bool HasPrefix(const fs::path& file, std::string_view prefix) {
    std::ifstream in(file, std::ios::binary);
    std::string head(prefix.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A missing or too short file yields fewer bytes than the prefix and so does not match.
    return static_cast<std::size_t>(in.gcount()) == prefix.size() && head == prefix;
}

// A text log holds no NUL byte; databases, pictures and programs do, early on.
bool HoldsBinary(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 4096> head{};
    in.read(head.data(), head.size());
    // Only the bytes really read are searched. The rest of the array is zero-filled, so searching
    // all of it would make every text file under 4096 bytes look binary.
    const auto end = head.begin() + in.gcount();
    return std::find(head.begin(), end, '\0') != end;
}

// A new file at path: its folder must exist and be writable. Returns the problem, or "".
std::string CheckNewFile(const fs::path& path) {
    // The folder is taken after links are followed: for a link to a missing target it is the
    // folder where that target would appear.
    fs::path folder = Resolved(path).parent_path();
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) return "its folder " + folder.string() + " does not exist";
    if (!fs::is_directory(status)) return folder.string() + " is not a folder";
    if (std::string why = CannotWrite(folder); !why.empty())
        return "cannot be created in " + folder.string() + " (" + why + ")";
    return "";
}

// Selects what a file that already has content must look like: no NUL byte near the start for Log
// and FrameTimes, a PNG signature for Screenshot.
enum class Kind { Log, Screenshot, FrameTimes };

// The problem with writing to path as kind, or "".
std::string CheckWritten(const fs::path& path, Kind kind, const LaunchFileCheck::GameFiles& game) {
    // The game's own files come before the test for existence. A store not created yet would
    // otherwise pass as a new file.
    if (IsStoreFile(path, game.store)) return "belongs to the preference store (" + game.store.string() + ")";
    if (IsInside(path, game.cacheFolder))
        return "is inside the game's cache folder (" + game.cacheFolder.string() + ")";
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return CheckNewFile(path);
    if (fs::is_directory(status)) return "is a folder, not a file";
    // This must stay ahead of the content tests, which open the file: opening a pipe to read can
    // block until something writes to it.
    if (!fs::is_regular_file(status) && !fs::is_character_file(status))
        return "is not a file (a pipe, a socket or a device the game cannot write to)";
    if (std::string why = CannotWrite(path); !why.empty()) return "cannot be written (" + why + ")";
    // An empty file has nothing to lose, and a character device must not be read here, as a
    // terminal would wait for input. Both are accepted before the content tests.
    if (!fs::is_regular_file(status) || fs::file_size(path, error) == 0) return "";
    if (kind == Kind::Log && HoldsBinary(path))
        return "holds binary data, not a log (a log is only ever added to a text file)";
    if (kind == Kind::FrameTimes && HoldsBinary(path))
        return "holds binary data (the frame times replace only a text file)";
    if (kind == Kind::Screenshot && !HasPrefix(path, "\x89PNG\r\n\x1a\n"))
        return "is not a PNG picture (the screenshot replaces only a PNG)";
    return "";
}

std::string CheckDataFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return "is not a folder";
        if (std::string why = CannotWrite(folder); !why.empty()) return "cannot be written (" + why + ")";
        return "";
    }
    // Created with its missing parents: the nearest that exists must be a folder the game may write.
    fs::path existing = Resolved(folder);
    // With only /home/a existing, /home/a/x/y is cut to /home/a/x and then /home/a. The walk ends
    // at the root at the latest, which has no relative part. It also stops at a plain file in the
    // middle of the path, which the next test refuses.
    while (existing.has_relative_path() && !fs::exists(fs::status(existing, error)))
        existing = existing.parent_path();
    if (!fs::is_directory(fs::status(existing, error)))
        return "cannot be created: " + existing.string() + " is not a folder";
    if (std::string why = CannotWrite(existing); !why.empty())
        return "cannot be created in " + existing.string() + " (" + why + ")";
    return "";
}

}  // namespace

std::string LaunchFileCheck::Check(const LaunchOptions& options, const GameFiles& game) {
    if (options.dataDir)
        if (std::string problem = CheckDataFolder(*options.dataDir); !problem.empty())
            return "--data-dir " + options.dataDir->string() + ": " + problem;
    if (options.logFile)
        if (std::string problem = CheckWritten(*options.logFile, Kind::Log, game); !problem.empty())
            return "--log-file " + options.logFile->string() + ": " + problem;
    if (options.screenshot)
        if (std::string problem = CheckWritten(*options.screenshot, Kind::Screenshot, game); !problem.empty())
            return "--screenshot " + options.screenshot->string() + ": " + problem;
    if (options.frameTimes)
        if (std::string problem = CheckWritten(*options.frameTimes, Kind::FrameTimes, game); !problem.empty())
            return "--frame-times " + options.frameTimes->string() + ": " + problem;

    // The script is only read, but it takes part here so that no output is written over or into
    // it.
    const std::array<std::pair<const char*, const std::optional<fs::path>*>, 4> named = {
        {{"--log-file", &options.logFile},
         {"--script", &options.script},
         {"--screenshot", &options.screenshot},
         {"--frame-times", &options.frameTimes}}};
    // Starting j after i compares each pair once and no option with itself; options not given are
    // skipped.
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j)
            if (*named[i].second && *named[j].second && SameFile(**named[i].second, **named[j].second))
                return std::string(named[i].first) + " and " + named[j].first + " name the same file (" +
                       named[i].second->value().string() + ")";
    return "";
}

}  // namespace quodra
