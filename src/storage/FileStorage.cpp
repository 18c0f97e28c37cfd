#include "storage/FileStorage.h"

#include "platform/app/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/WholeFile.h"

#include <fstream>
#include <system_error>

namespace quodra {

std::filesystem::path FileStorage::PathOf(const std::string& filename) { return AppPaths::DataDir() / filename; }

std::optional<std::string> FileStorage::ReadText(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    std::optional<std::string> text = WholeFile::ReadText(path);
    if (!text) ReportUnreadable(path, "the file cannot be opened or read");
    return text;
}

bool FileStorage::WriteText(const std::filesystem::path& path, const std::string& text) {
    // Written beside the target and renamed over it, so a failed write leaves the old file.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        if (!file) {
            ReportUnwritable(path, "the file cannot be written");
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        ReportUnwritable(path, error.message());
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

void FileStorage::ReportUnreadable(const std::filesystem::path& path, const std::string& reason) {
    Log::Error("Cannot read " + path.string() + ": " + reason);
}

void FileStorage::ReportUnwritable(const std::filesystem::path& path, const std::string& reason) {
    Log::Error("Cannot write " + path.string() + ": " + reason);
}

}  // namespace quodra
