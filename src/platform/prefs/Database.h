// The SQLite file behind a PreferenceStore: opens and checks it, reads every value once,
// and commits batches of changes in one durable transaction.
//
// File format (version 1, kept in PRAGMA user_version): one table
//   prefs(key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID
// whose value column has no declared type, so SQLite keeps each value's own storage
// class: INTEGER for int, REAL for float, TEXT for string.
#pragma once

#include "platform/prefs/PreferenceStore.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace quodra {

struct PreferenceStore::Database {
    enum class Status {
        Ready,     // open for writing, checked and read
        Damaged,   // the file exists but is not a usable store: move it aside
        Unusable,  // the device will not let it be written now (full, read-only, I/O error, locked):
                   // it stays where it is
    };

    struct Opened {
        Status status = Status::Unusable;
        std::string reason;                  // why it is damaged or unusable
        std::unique_ptr<Database> database;  // set when Ready
        std::map<std::string, Value> values;
        // Whether values are everything the store holds: always when Ready, and when an
        // unusable store could still be read (or there was none yet). Changes made on top
        // of values that are not known must never be written into the file.
        bool known = false;
        bool existed = false;  // a store file was there to open
    };

    // Opens the store at file, creating an empty one when there is no file. Leaves a
    // damaged file exactly as it was found, and never calls a fault of the device damage.
    // An unusable store is still read when it can be (readWhenUnusable), without writing.
    static Opened Open(const std::filesystem::path& file, bool readWhenUnusable = true);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Applies the changes in one transaction: deleteAll first, then each key's new value
    // (nullopt deletes it). All or nothing; false with SQLite's reason in error.
    bool Commit(bool deleteAll, const std::map<std::string, std::optional<Value>>& changes, std::string& error);

    // Writes a consistent copy of what was last committed to copy, a new file, synced to
    // disk. False with the reason in error; a partial copy may then be left at copy.
    bool CopyTo(const std::filesystem::path& copy, std::string& error);

private:
    Database() = default;

    bool Prepare(std::string& error);
    bool Run(sqlite3_stmt* statement, std::string& error);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
};

}  // namespace quodra
