// Keeps a record as a JSON file (UTF-8 text) in the game's data folder. The record maps
// to JSON text through its ToJson / FromJson functions, as for PrefStorage.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quodra {

class FileStorage {
public:
    // The record in <data folder>/<filename>; null when the file does not exist, and null
    // with an error line when it cannot be read or does not hold the record's JSON.
    template <class T>
    static std::shared_ptr<T> GetObject(const std::string& filename);

    // Replaces the file with the record's JSON text. False, with an error line, when the
    // record has no JSON text or the file cannot be written.
    template <class T>
    static bool SetObject(const std::string& filename, const T& value);

    static std::filesystem::path PathOf(const std::string& filename);

private:
    static std::optional<std::string> ReadText(const std::filesystem::path& path);  // nullopt: no file or unreadable
    static bool WriteText(const std::filesystem::path& path, const std::string& text);
    static void ReportUnreadable(const std::filesystem::path& path, const std::string& reason);
    static void ReportUnwritable(const std::filesystem::path& path, const std::string& reason);
};

template <class T>
std::shared_ptr<T> FileStorage::GetObject(const std::string& filename) {
    const std::filesystem::path path = PathOf(filename);
    const std::optional<std::string> text = ReadText(path);
    if (!text) return nullptr;
    try {
        auto record = std::make_shared<T>();
        FromJson(std::string_view(*text), *record);
        return record;
    } catch (const std::exception& error) {
        ReportUnreadable(path, error.what());
        return nullptr;
    }
}

template <class T>
bool FileStorage::SetObject(const std::string& filename, const T& value) {
    std::string text;
    try {
        text = ToJson(value);
    } catch (const std::exception& error) {
        ReportUnwritable(PathOf(filename), error.what());
        return false;
    }
    return WriteText(PathOf(filename), text);
}

}  // namespace quodra
