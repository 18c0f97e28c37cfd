// Keeps a record as a JSON file (UTF-8 text) in the game's data folder. The record maps
// to JSON text through its ToJson / FromJson functions, as for PrefStorage. File names are
// relative paths with "/" separators, checked like content paths (AssetPath): none can
// lead out of the data folder, by "..", an absolute name or a symbolic link.
#pragma once

#include "platform/assets/AssetPath.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quodra {

class FileStorage {
public:
    enum class State {
        Read,     // the record was read
        NoFile,   // nothing is stored under that name (no error)
        Damaged,  // something is there but it is not the record: unreadable, a folder, not its JSON
        Refused,  // the name could lead out of the data folder
    };

    template <class T>
    struct Loaded {
        State state = State::NoFile;
        std::shared_ptr<T> record;  // set when Read
        std::string error;          // why, when Damaged or Refused (also logged)
    };

    // The record in <data folder>/<filename>. Damaged and Refused come with an error line.
    template <class T>
    static Loaded<T> GetObject(const std::string& filename);

    // Replaces the file with the record's JSON text (written beside it, then renamed over
    // it). False, with an error line, when the name is refused, the record has no JSON
    // text or the file cannot be written.
    template <class T>
    static bool SetObject(const std::string& filename, const T& value);

    // Where filename lies in the data folder, or the reason it is refused.
    static AssetPath::Confined PathOf(const std::string& filename);

private:
    // Nothing, with state and error set, when there is no file or it cannot be read.
    static std::optional<std::string> ReadText(const std::filesystem::path& path, State& state, std::string& error);
    static bool WriteText(const std::filesystem::path& path, const std::string& text);
    static void ReportRefused(const std::string& filename, const std::string& reason);
    static void ReportUnreadable(const std::filesystem::path& path, const std::string& reason);
    static void ReportUnwritable(const std::filesystem::path& path, const std::string& reason);
};

template <class T>
FileStorage::Loaded<T> FileStorage::GetObject(const std::string& filename) {
    Loaded<T> loaded;
    const AssetPath::Confined where = PathOf(filename);
    if (!where.Ok()) {
        loaded.state = State::Refused;
        loaded.error = where.error;
        ReportRefused(filename, loaded.error);
        return loaded;
    }
    const std::optional<std::string> text = ReadText(where.path, loaded.state, loaded.error);
    if (!text) return loaded;
    try {
        auto record = std::make_shared<T>();
        FromJson(std::string_view(*text), *record);
        loaded.state = State::Read;
        loaded.record = std::move(record);
    } catch (const std::exception& error) {
        loaded.state = State::Damaged;
        loaded.error = error.what();
        ReportUnreadable(where.path, loaded.error);
    }
    return loaded;
}

template <class T>
bool FileStorage::SetObject(const std::string& filename, const T& value) {
    const AssetPath::Confined where = PathOf(filename);
    if (!where.Ok()) {
        ReportRefused(filename, where.error);
        return false;
    }
    std::string text;
    try {
        text = ToJson(value);
    } catch (const std::exception& error) {
        ReportUnwritable(where.path, error.what());
        return false;
    }
    return WriteText(where.path, text);
}

}  // namespace quodra
