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
        Ready,    // open, checked and read
        Damaged,  // the file exists but is not a usable store: move it aside
        Failed,   // no store can be made at that path (a folder that cannot be written)
    };

    struct Opened {
        Status status = Status::Failed;
        std::string reason;                  // why it is damaged or failed
        std::unique_ptr<Database> database;  // set when Ready
        std::map<std::string, Value> values;
    };

    // Opens the store at file, creating an empty one when there is no file. Leaves a
    // damaged file exactly as it was found.
    static Opened Open(const std::filesystem::path& file);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Applies the changes in one transaction: deleteAll first, then each key's new value
    // (nullopt deletes it). All or nothing; false with SQLite's reason in error.
    bool Commit(bool deleteAll, const std::map<std::string, std::optional<Value>>& changes, std::string& error);

private:
    Database() = default;

    bool Prepare(std::string& error);
    bool Read(std::map<std::string, Value>& values, std::string& error, const std::string& fileText);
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
