#include "platform/prefs/Database.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace quodra {
namespace {

constexpr int kFormatVersion = 1;

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Null (with SQLite's reason in error) when the text does not compile, which for a file
// that is not a database is the first sign of it.
Statement Compile(sqlite3* db, const char* sql, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    if (!text || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// Runs a statement of fixed text that returns at most one row; the row's first column
// as text, or empty when it returns none. False with SQLite's reason on failure.
bool QueryOne(sqlite3* db, const char* sql, std::string& value, std::string& error) {
    Statement statement = Compile(db, sql, error);
    if (!statement) return false;
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        value = ColumnText(statement.get(), 0);
        return true;
    }
    if (rc == SQLITE_DONE) {
        value.clear();
        return true;
    }
    error = sqlite3_errmsg(db);
    return false;
}

// Whether an existing file is a store this build can use, read without writing to it,
// so that a damaged file is moved aside exactly as it was. False with the reason when it
// is not; fresh is set for a database without any tables yet.
bool CheckExisting(sqlite3* db, bool& fresh, std::string& reason) {
    std::string value;
    std::string error;
    if (!QueryOne(db, "PRAGMA quick_check", value, error)) {
        reason = error;
        return false;
    }
    if (value != "ok") {
        reason = "integrity check failed: " + value;
        return false;
    }
    if (!QueryOne(db, "SELECT count(*) FROM sqlite_master", value, error)) {
        reason = error;
        return false;
    }
    if (value == "0") {
        // A file created but never given its table (a first start cut short).
        fresh = true;
        return true;
    }

    Statement columns = Compile(db, "PRAGMA table_info(prefs)", error);
    if (!columns) {
        reason = error;
        return false;
    }
    std::vector<std::pair<std::string, int>> found;  // name, primary-key position
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW)
        found.emplace_back(ColumnText(columns.get(), 1), sqlite3_column_int(columns.get(), 5));
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    if (found.empty()) {
        reason = "it has no prefs table";
        return false;
    }
    const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"value", 0}};
    if (found != expected) {
        reason = "its prefs table has other columns";
        return false;
    }

    if (!QueryOne(db, "PRAGMA user_version", value, error)) {
        reason = error;
        return false;
    }
    if (value != std::to_string(kFormatVersion)) {
        reason = "it is format version " + value + ", this build reads version " + std::to_string(kFormatVersion);
        return false;
    }
    return true;
}

// Every SQLite database starts with this text. Checked before SQLite sees the file, so
// that nothing beside a foreign file (a log of ours left from before) is touched.
bool HasDatabaseHeader(const std::filesystem::path& file, bool& empty) {
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    empty = in.gcount() == 0;
    return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
}

// A file that is busy or locked by another program, or a lack of memory, says nothing
// about the file: it must not be moved aside for that.
bool Transient(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM;
}

bool Execute(sqlite3* db, const char* sql, std::string& error) {
    std::string ignored;
    return QueryOne(db, sql, ignored, error);
}

}  // namespace

PreferenceStore::Database::Opened PreferenceStore::Database::Open(const std::filesystem::path& file) {
    Opened result;
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(file, statusError);
    const bool existed = std::filesystem::exists(status);
    if (existed && std::filesystem::is_directory(status)) {
        result.status = Status::Damaged;
        result.reason = "it is a folder";
        return result;
    }
    if (existed && !std::filesystem::is_regular_file(status)) {
        result.status = Status::Damaged;
        result.reason = "it is not a regular file";
        return result;
    }

    bool empty = !existed;
    if (existed && !HasDatabaseHeader(file, empty) && !empty) {
        result.status = Status::Damaged;
        result.reason = "not a SQLite database";
        return result;
    }

    auto database = std::unique_ptr<Database>(new Database());
    const int rc = sqlite3_open_v2(file.string().c_str(), &database->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        result.status = existed ? Status::Damaged : Status::Failed;
        result.reason = database->m_db ? sqlite3_errmsg(database->m_db) : sqlite3_errstr(rc);
        return result;
    }
    sqlite3* db = database->m_db;
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may be committing; wait for it rather than fail.
    sqlite3_busy_timeout(db, 1000);
    if (sqlite3_db_readonly(db, "main") == 1) {
        result.status = existed ? Status::Damaged : Status::Failed;
        result.reason = "it cannot be written";
        return result;
    }

    // Until the file is known to be ours, closing must not fold the log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool fresh = empty;
    if (!empty && !CheckExisting(db, fresh, result.reason)) {
        result.status = Transient(db) ? Status::Failed : Status::Damaged;
        return result;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // WAL: a commit is one append and one fsync, and a kill at any point leaves either
    // the last commit or the new one. FULL syncs the log at every commit, so a save also
    // survives a power cut. Where WAL is not available SQLite keeps the rollback journal,
    // which gives the same guarantee.
    std::string error;
    if (!Execute(db, "PRAGMA journal_mode=WAL", error) || !Execute(db, "PRAGMA synchronous=FULL", error)) {
        result.status = existed && !Transient(db) ? Status::Damaged : Status::Failed;
        result.reason = error;
        return result;
    }
    if (fresh) {
        const bool created =
            Execute(db, "BEGIN IMMEDIATE", error) &&
            Execute(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                    error) &&
            Execute(db, "PRAGMA user_version=1", error) && Execute(db, "COMMIT", error);
        if (!created) {
            result.status = Status::Failed;
            result.reason = error;
            return result;
        }
    }
    static_assert(kFormatVersion == 1, "the table made above is version 1");

    if (!database->Read(result.values, result.reason, file.string())) {
        result.values.clear();
        result.status = Transient(db) ? Status::Failed : Status::Damaged;
        return result;
    }
    if (!database->Prepare(result.reason)) {
        result.values.clear();
        result.status = Status::Failed;
        return result;
    }
    result.status = Status::Ready;
    result.database = std::move(database);
    return result;
}

PreferenceStore::Database::~Database() {
    for (sqlite3_stmt* statement : {m_begin, m_commit, m_rollback, m_upsert, m_delete, m_deleteAll})
        sqlite3_finalize(statement);
    // Closing checkpoints the log into the main file and removes it.
    if (m_db) sqlite3_close(m_db);
}

bool PreferenceStore::Database::Prepare(std::string& error) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
        {&m_upsert, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)"},
        {&m_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM prefs"},
    };
    for (const auto& [slot, sql] : statements) {
        if (sqlite3_prepare_v2(m_db, sql, -1, slot, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

bool PreferenceStore::Database::Read(std::map<std::string, Value>& values, std::string& error,
                                     const std::string& fileText) {
    Statement rows = Compile(m_db, "SELECT key, value FROM prefs", error);
    if (!rows) return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        std::string key = ColumnText(rows.get(), 0);
        sqlite3_stmt* row = rows.get();
        switch (sqlite3_column_type(row, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 number = sqlite3_column_int64(row, 1);
                if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
                    Log::Warning("Preferences store '" + fileText + "': skipped key '" + key + "', its integer " +
                                 std::to_string(number) + " does not fit 32 bits");
                    continue;
                }
                values.emplace(std::move(key), static_cast<int>(number));
                break;
            }
            case SQLITE_FLOAT: {
                const double number = sqlite3_column_double(row, 1);
                if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
                    Log::Warning("Preferences store '" + fileText + "': skipped key '" + key + "', its number " +
                                 std::to_string(number) + " does not fit a float");
                    continue;
                }
                values.emplace(std::move(key), static_cast<float>(number));
                break;
            }
            case SQLITE_TEXT:
                values.emplace(std::move(key), ColumnText(row, 1));
                break;
            default:
                Log::Warning("Preferences store '" + fileText + "': skipped key '" + key +
                             "', its value is neither a number nor text");
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

bool PreferenceStore::Database::Run(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::Database::Commit(bool deleteAll, const std::map<std::string, std::optional<Value>>& changes,
                                       std::string& error) {
    auto fail = [this] {
        std::string ignored;
        if (!sqlite3_get_autocommit(m_db)) Run(m_rollback, ignored);
        return false;
    };
    auto bindText = [this, &error](sqlite3_stmt* statement, int index, const std::string& text) {
        // Strings live until the statement has run, so SQLite need not copy them.
        if (sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK)
            return true;
        error = sqlite3_errmsg(m_db);
        return false;
    };

    error.clear();
    if (!Run(m_begin, error)) return fail();
    if (deleteAll && !Run(m_deleteAll, error)) return fail();
    for (const auto& [key, value] : changes) {
        if (!value) {
            if (!bindText(m_delete, 1, key) || !Run(m_delete, error)) return fail();
            continue;
        }
        const bool bound = bindText(m_upsert, 1, key) &&
                           std::visit(
                               [this, &bindText](const auto& v) {
                                   using T = std::decay_t<decltype(v)>;
                                   if constexpr (std::is_same_v<T, int>) {
                                       return sqlite3_bind_int(m_upsert, 2, v) == SQLITE_OK;
                                   } else if constexpr (std::is_same_v<T, float>) {
                                       return sqlite3_bind_double(m_upsert, 2, static_cast<double>(v)) == SQLITE_OK;
                                   } else {
                                       return bindText(m_upsert, 2, v);
                                   }
                               },
                               *value);
        if (!bound) {
            if (error.empty()) error = sqlite3_errmsg(m_db);
            sqlite3_clear_bindings(m_upsert);
            return fail();
        }
        if (!Run(m_upsert, error)) return fail();
    }
    if (!Run(m_commit, error)) return fail();
    return true;
}

}  // namespace quodra
