/*
 * Does the disk work behind the record templates: resolves a name, reads a file whole or replaces
 * it, and words the log lines. GetObject and SetObject put a name through PathOf first and go on
 * to ReadText or WriteText only with a path it accepted. ReadText tells a missing file from a
 * damaged one through state; WriteText logs its own failures and answers false.
 */
#include "storage/FileStorage.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/WholeFile.h"

#include <fstream>
#include <system_error>

namespace quodra {

// The content paths' own check, so that there is one rule for what a stored name may be.
AssetPath::Confined FileStorage::PathOf(const std::string& filename) {
    return AssetPath::Confine(AppPaths::DataDir(), filename);
}

std::optional<std::string> FileStorage::ReadText(const std::filesystem::path& path, State& state, std::string& error) {
    std::error_code lookup;
    const std::filesystem::file_status status = std::filesystem::status(path, lookup);
    // A parent that is a plain file also counts as no file. Other lookup errors, such as a denied
    // permission, go on to be reported as damage.
    if (!std::filesystem::exists(status) &&
        (!lookup || lookup == std::errc::no_such_file_or_directory || lookup == std::errc::not_a_directory)) {
        state = State::NoFile;
        return std::nullopt;
    }
    // This stands even when text is returned: GetObject sets Read once the text has parsed.
    state = State::Damaged;
    if (lookup) {
        error = "it cannot be looked up: " + lookup.message();
    } else if (std::filesystem::is_directory(status)) {
        error = "it is a folder";
    } else if (std::optional<std::string> text = WholeFile::ReadText(path)) {
        return text;
    } else {
        error = "the file cannot be opened or read";
    }
    ReportUnreadable(path, error);
    return std::nullopt;
}

bool FileStorage::WriteText(const std::filesystem::path& path, const std::string& text) {
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    std::error_code error;
    // A failure here is not tested, because opening the file below then fails as well.
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        // Flushed before the test, so that an error in writing buffered text shows in the stream.
        // The block's end closes the file before the rename.
        file.flush();
        if (!file) {
            ReportUnwritable(path, "the file cannot be written");
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        // Logged first, because remove overwrites error.
        ReportUnwritable(path, error.message());
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

void FileStorage::ReportRefused(const std::string& filename, const std::string& reason) {
    Log::Error("Refused the data file name '" + filename + "': " + reason);
}

void FileStorage::ReportUnreadable(const std::filesystem::path& path, const std::string& reason) {
    Log::Error("Cannot read " + path.string() + ": " + reason);
}

void FileStorage::ReportUnwritable(const std::filesystem::path& path, const std::string& reason) {
    Log::Error("Cannot write " + path.string() + ": " + reason);
}

}  // namespace quodra
