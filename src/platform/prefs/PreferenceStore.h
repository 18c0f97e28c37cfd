// The platform's key-value preference store: int, float and string values by string key,
// kept in a SQLite file in the game's data folder.
//
// Values set since the last Save live in memory; Save commits them all in one durable
// transaction. A crash or kill at any instant leaves the file holding either the last
// completed save or the new one, never a mix or a damaged store. A store file that is
// damaged (not a store, or one SQLite finds corrupt) is moved aside (renamed, never
// deleted) with one error line, and a fresh, empty store takes its place.
//
// A fault of the device is not damage: a store on a full disk, on a read-only file or
// folder, behind an I/O error or a lock stays where it is, with one error line saying
// why. When its values can still be read (without writing a byte) they are used, changes
// are kept in memory, and Save writes them once the store can be written again. When they
// cannot (another program holds the store), the run keeps its changes in memory only and
// leaves the file alone, since writing them would overwrite values it never read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quodra {

class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    // Opens or creates the store file (its folder is created). Never null: a damaged file
    // is moved aside and a new one made; a store that cannot be written now is used as
    // read, and one that cannot even be read lives in memory, its file left alone.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
    // A store that is never written anywhere.
    static std::unique_ptr<PreferenceStore> InMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(const std::string& key) const;
    // A key that is absent, or holds a value of another type, reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    std::optional<Value> Get(const std::string& key) const;
    // What a value is, for messages: "an integer", "a float" or "text".
    static std::string_view KindOf(const Value& value);

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Commits every change since the last save durably. False when the file cannot be
    // written; the changes then stay in memory for the next try. One error line for each
    // fault (not one a save), and an information line when saving works again.
    bool Save();

    // Writes a consistent copy of the store as last saved beside its file, as
    // "<file>.<tag>-<local date>-<time>" (with "-2", "-3"... when taken), synced to disk,
    // and returns its path. Nothing, with the reason in error, for a store in memory, one
    // that cannot be written now, or when the copy fails; no partial copy is then left
    // under that name.
    std::optional<std::filesystem::path> CopyAside(const std::string& tag, std::string& error);

    std::vector<std::string> Keys() const;  // sorted

    // Changes with every change of a value (set, delete) and differs between any two
    // stores of the process, so a copy derived from the values (a parsed record) can
    // tell whether it is still in step.
    std::uint64_t Revision() const { return m_revision; }
    // The file, or empty for a store in memory.
    const std::filesystem::path& File() const { return m_file; }

private:
    struct Database;
    PreferenceStore(std::filesystem::path file, std::unique_ptr<Database> database);

    bool Reopen();
    void ReportSaveFailure(const std::string& reason);

    std::filesystem::path m_file;
    std::unique_ptr<Database> m_database;  // null in memory, or while the file cannot be written
    // Without a database: whether the values are all the file holds (read from it, or
    // there was none), so that Save may try to open it again and write into it.
    bool m_mayReopen = false;
    bool m_faultReported = false;  // the current fault has had its error line
    std::map<std::string, Value> m_values;
    std::map<std::string, std::optional<Value>> m_pending;  // nullopt: deleted
    bool m_pendingDeleteAll = false;
    std::uint64_t m_revision;
};

// The store the game uses, reached from anywhere (the host installs one in the data
// folder at start; tests install their own).
class PlayerPrefs {
public:
    static void Install(std::unique_ptr<PreferenceStore> store);
    // The installed store; one in memory is installed on first use if none was.
    static PreferenceStore& Store();

    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static void SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
    static void SetString(const std::string& key, std::string value) { Store().SetString(key, std::move(value)); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace quodra
