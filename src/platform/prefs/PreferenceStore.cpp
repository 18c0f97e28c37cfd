#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/prefs/Database.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quodra {
namespace {

namespace fs = std::filesystem;

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

bool Taken(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::string LocalStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, length);
}

// "<file>.<tag>-<local time>", with "-2", "-3"... when a store was already put aside
// under that tag in the same second.
fs::path FreeAsideName(const fs::path& file, const std::string& tag) {
    const std::string base = file.string() + "." + tag + "-" + LocalStamp();
    for (int counter = 1;; ++counter) {
        const fs::path candidate = counter == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(counter));
        bool free = !Taken(candidate);
        for (const char* companion : kCompanions) free = free && !Taken(WithSuffix(candidate, companion));
        if (free) return candidate;
    }
}

// Renames the store and its companions, keeping their pairing (a moved store still opens
// with its own log). A companion left behind would be read into the fresh store, so
// failing to move one fails the whole move.
bool MoveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code failure;
    fs::rename(file, aside, failure);
    if (failure) {
        error = failure.message();
        return false;
    }
    for (const char* companion : kCompanions) {
        const fs::path from = WithSuffix(file, companion);
        if (!Taken(from)) continue;
        fs::rename(from, WithSuffix(aside, companion), failure);
        if (failure) {
            error = "its " + std::string(companion + 1) + " file stays: " + failure.message();
            return false;
        }
    }
    return true;
}

// Makes a rename in the folder durable: a file's own sync does not cover its name.
void SyncFolder(const fs::path& folder) {
#if !defined(_WIN32)
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

// One sequence for every store of the process: no two states of two stores share a number.
std::uint64_t NextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file, std::unique_ptr<Database> database)
    : m_file(std::move(file)), m_database(std::move(database)), m_revision(NextRevision()) {}

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
    std::error_code folderError;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), folderError);

    Database::Opened opened = Database::Open(file);
    if (opened.status == Database::Status::Damaged) {
        const fs::path aside = FreeAsideName(file, "damaged");
        std::string moveError;
        if (!MoveAside(file, aside, moveError)) {
            Log::Error("Preferences store '" + file.string() + "' is damaged (" + opened.reason +
                       ") and cannot be moved to '" + aside.string() + "' (" + moveError +
                       "); preferences are kept in memory only");
            auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(file, nullptr));
            store->m_faultReported = true;
            return store;
        }
        Log::Error("Preferences store '" + file.string() + "' is damaged (" + opened.reason + "); moved it to '" +
                   aside.string() + "' and started a fresh store");
        opened = Database::Open(file);
    }
    auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(file, std::move(opened.database)));
    store->m_values = std::move(opened.values);
    store->m_revision = NextRevision();
    if (opened.status == Database::Status::Ready) return store;

    const std::string reason = folderError ? "cannot create its folder: " + folderError.message() : opened.reason;
    store->m_faultReported = true;
    store->m_mayReopen = opened.known;
    if (opened.known && opened.existed) {
        Log::Error("Preferences store '" + file.string() + "' cannot be written (" + reason +
                   "); the values read from it are used, and changes are kept in memory until they can be saved");
    } else if (opened.known) {
        Log::Error("Cannot create the preferences store '" + file.string() + "' (" + reason +
                   "); preferences are kept in memory until it can be");
    } else {
        // Saving into a file whose values were never read would overwrite them with changes
        // made without them, so this run leaves it alone.
        Log::Error("Cannot open the preferences store '" + file.string() + "' (" + reason +
                   "); preferences are kept in memory only");
    }
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore({}, nullptr));
}

bool PreferenceStore::HasKey(const std::string& key) const { return m_values.count(key) != 0; }

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return defaultValue;
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : defaultValue;
}

std::optional<PreferenceStore::Value> PreferenceStore::Get(const std::string& key) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) return std::nullopt;
    return found->second;
}

std::string_view PreferenceStore::KindOf(const Value& value) {
    if (std::holds_alternative<int>(value)) return "an integer";
    if (std::holds_alternative<float>(value)) return "a float";
    return "text";
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    m_values[key] = value;
    m_pending[key] = value;
    m_revision = NextRevision();
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    // SQLite turns NaN into NULL, so it could not be read back.
    if (std::isnan(value)) {
        Log::Warning("Preferences: not storing '" + key + "', its value is not a number (NaN)");
        return;
    }
    m_values[key] = value;
    m_pending[key] = value;
    m_revision = NextRevision();
}

void PreferenceStore::SetString(const std::string& key, std::string value) {
    m_values[key] = value;
    m_pending[key] = std::move(value);
    m_revision = NextRevision();
}

void PreferenceStore::DeleteKey(const std::string& key) {
    m_values.erase(key);
    m_pending[key] = std::nullopt;
    m_revision = NextRevision();
}

void PreferenceStore::DeleteAll() {
    m_values.clear();
    m_pending.clear();
    m_pendingDeleteAll = true;
    m_revision = NextRevision();
}

bool PreferenceStore::Save() {
    if (!m_pendingDeleteAll && m_pending.empty()) return true;
    if (!m_database) {
        if (m_file.empty()) {
            m_pending.clear();
            m_pendingDeleteAll = false;
            return true;
        }
        if (!m_mayReopen) {
            ReportSaveFailure("the store could not be read, so it is left as it is");
            return false;
        }
        if (!Reopen()) return false;
    }
    std::string error;
    if (!m_database->Commit(m_pendingDeleteAll, m_pending, error)) {
        ReportSaveFailure(error);
        return false;
    }
    m_pending.clear();
    m_pendingDeleteAll = false;
    if (m_faultReported) {
        m_faultReported = false;
        Log::Info("Preferences saved to '" + m_file.string() + "' again");
    }
    return true;
}

// Opens the file again for writing, once the fault that kept it from being written may
// be gone. What it holds is what this store read from it, so the changes apply on top.
bool PreferenceStore::Reopen() {
    std::error_code ignored;
    if (m_file.has_parent_path()) fs::create_directories(m_file.parent_path(), ignored);
    Database::Opened opened = Database::Open(m_file, false);
    if (opened.status != Database::Status::Ready) {
        ReportSaveFailure(opened.reason);
        return false;
    }
    m_database = std::move(opened.database);
    return true;
}

void PreferenceStore::ReportSaveFailure(const std::string& reason) {
    // A full disk would otherwise log at every toggle and every pause.
    if (m_faultReported) return;
    m_faultReported = true;
    Log::Error("Preferences not saved to '" + m_file.string() + "': " + reason +
               "; changes are kept in memory until they can be saved");
}

std::optional<std::filesystem::path> PreferenceStore::CopyAside(const std::string& tag, std::string& error) {
    if (!m_database) {
        error = m_file.empty() ? "the store is in memory" : "the store cannot be written now";
        return std::nullopt;
    }
    // Written under a name of its own and renamed once whole, so that a copy by the final
    // name is always a complete one.
    const fs::path copy = FreeAsideName(m_file, tag);
    const fs::path partial = WithSuffix(copy, ".partial");
    std::error_code ignored;
    fs::remove(partial, ignored);
    fs::remove(WithSuffix(partial, "-journal"), ignored);
    std::error_code renameError;
    if (m_database->CopyTo(partial, error)) {
        fs::rename(partial, copy, renameError);
        if (!renameError) {
            SyncFolder(copy.parent_path());
            return copy;
        }
        error = renameError.message();
    }
    fs::remove(partial, ignored);
    fs::remove(WithSuffix(partial, "-journal"), ignored);
    error = "cannot write '" + copy.string() + "': " + error;
    return std::nullopt;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& [key, value] : m_values) keys.push_back(key);
    return keys;
}

}  // namespace quodra
