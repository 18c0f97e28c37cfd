#include "platform/prefs/Database.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;

constexpr int kFormatVersion = 1;

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Close>;

// SQLite's reason, with the system's beside it when SQLite has one (a full disk, a
// read-only folder): "disk I/O error (No space left on device)".
std::string Reason(sqlite3* db) {
    std::string reason = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db) & 0xff;
    const int system = sqlite3_system_errno(db);
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && system != 0)
        reason += " (" + std::generic_category().message(system) + ")";
    return reason;
}

// Whether SQLite's last failure says that the file is not a sound store. Every other
// failure (a full disk, an I/O error, a read-only file or folder, a lock, a lack of
// memory) is about the device or the moment and says nothing about the file. The
// statements run here are fixed and valid, so an SQL error too comes from what the file
// holds (a schema this build cannot read).
bool SaysDamaged(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT || code == SQLITE_ERROR;
}

// Another program holds the store: reading it behind that program's back could meet a
// half-written file.
bool SaysLocked(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// What a look at the file found.
enum class Finding {
    Sound,
    Damaged,   // reason says what is wrong with the file
    Unusable,  // SQLite failed for a reason of the device (SaysDamaged is false)
};

Finding Failed(sqlite3* db, std::string& reason) {
    reason = Reason(db);
    return SaysDamaged(db) ? Finding::Damaged : Finding::Unusable;
}

// Null when the text does not compile, which for a file that is not a database is the
// first sign of it; the caller asks the connection why.
Statement Compile(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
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
// as text, or empty when it returns none. False on failure; the connection says why.
bool QueryOne(sqlite3* db, const char* sql, std::string& value) {
    Statement statement = Compile(db, sql);
    if (!statement) return false;
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        value = ColumnText(statement.get(), 0);
        return true;
    }
    value.clear();
    return rc == SQLITE_DONE;
}

bool Execute(sqlite3* db, const char* sql) {
    std::string ignored;
    return QueryOne(db, sql, ignored);
}

// Whether an existing file is a store this build can use, read without writing to it,
// so that a damaged file is moved aside exactly as it was. fresh is set for a database
// without any tables yet.
Finding CheckExisting(sqlite3* db, bool& fresh, std::string& reason) {
    std::string value;
    if (!QueryOne(db, "PRAGMA quick_check", value)) return Failed(db, reason);
    if (value != "ok") {
        reason = "integrity check failed: " + value;
        return Finding::Damaged;
    }
    if (!QueryOne(db, "SELECT count(*) FROM sqlite_master", value)) return Failed(db, reason);
    if (value == "0") {
        // A file created but never given its table (a first start cut short).
        fresh = true;
        return Finding::Sound;
    }

    Statement columns = Compile(db, "PRAGMA table_info(prefs)");
    if (!columns) return Failed(db, reason);
    std::vector<std::pair<std::string, int>> found;  // name, primary-key position
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW)
        found.emplace_back(ColumnText(columns.get(), 1), sqlite3_column_int(columns.get(), 5));
    if (rc != SQLITE_DONE) return Failed(db, reason);
    if (found.empty()) {
        reason = "it has no prefs table";
        return Finding::Damaged;
    }
    const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"value", 0}};
    if (found != expected) {
        reason = "its prefs table has other columns";
        return Finding::Damaged;
    }

    if (!QueryOne(db, "PRAGMA user_version", value)) return Failed(db, reason);
    if (value != std::to_string(kFormatVersion)) {
        reason = "it is format version " + value + ", this build reads version " + std::to_string(kFormatVersion);
        return Finding::Damaged;
    }
    return Finding::Sound;
}

Finding ReadValues(sqlite3* db, std::map<std::string, PreferenceStore::Value>& values, std::string& reason,
                   const std::string& fileText) {
    Statement rows = Compile(db, "SELECT key, value FROM prefs");
    if (!rows) return Failed(db, reason);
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
        values.clear();
        return Failed(db, reason);
    }
    return Finding::Sound;
}

enum class Header { Empty, Database, Foreign, Unreadable };

// Every SQLite database starts with this text. Checked before SQLite sees the file, so
// that nothing beside a foreign file (a log of ours left from before) is touched.
Header ReadHeader(const fs::path& file, std::string& reason) {
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    if (!in) {
        reason = "it cannot be read: " + std::generic_category().message(errno);
        return Header::Unreadable;
    }
    char header[16] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, in);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) {
        reason = "it cannot be read: " + std::generic_category().message(error);
        return Header::Unreadable;
    }
    if (got == 0) return Header::Empty;
    if (got == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0) return Header::Database;
    return Header::Foreign;
}

fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// A log beside the file that may hold commits the file does not have yet.
bool LogMayHoldCommits(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(Beside(file, "-wal"), error);
    if (error) return error != std::errc::no_such_file_or_directory;
    return bytes > 0;
}

// SQLite's URI form of a path: every byte but the plain ones escaped.
std::string FileUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : file.generic_string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

struct ReadBack {
    Finding finding = Finding::Unusable;
    std::string reason;  // when Damaged
    std::map<std::string, PreferenceStore::Value> values;
};

// Reads a store that cannot be written, without writing a byte. First through a
// read-only connection, which needs the store's shared index beside it (made when the
// folder can be written, or left there by the last writer); then as an immutable file,
// which the file alone answers, when no log beside it may hold later commits.
ReadBack ReadWithoutWriting(const fs::path& file) {
    ReadBack back;
    for (const bool immutable : {false, true}) {
        if (immutable && LogMayHoldCommits(file)) break;
        const std::string uri = FileUri(file) + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Connection db(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), 1000);
        bool fresh = false;
        back.values.clear();
        back.finding = CheckExisting(db.get(), fresh, back.reason);
        if (back.finding == Finding::Sound && !fresh)
            back.finding = ReadValues(db.get(), back.values, back.reason, file.string());
        if (back.finding != Finding::Unusable || SaysLocked(db.get())) break;
    }
    if (back.finding != Finding::Sound) back.values.clear();
    return back;
}

}  // namespace

PreferenceStore::Database::Opened PreferenceStore::Database::Open(const fs::path& file, bool readWhenUnusable) {
    Opened result;
    std::error_code statusError;
    const fs::file_status status = fs::status(file, statusError);
    const bool absent =
        statusError == std::errc::no_such_file_or_directory || statusError == std::errc::not_a_directory;
    if (statusError && !absent) {
        // The folder cannot be looked into: nothing is known of the file.
        result.reason = "it cannot be looked up: " + statusError.message();
        return result;
    }
    const bool existed = fs::exists(status);
    result.existed = existed;
    if (existed && fs::is_directory(status)) {
        result.status = Status::Damaged;
        result.reason = "it is a folder";
        return result;
    }
    if (existed && !fs::is_regular_file(status)) {
        result.status = Status::Damaged;
        result.reason = "it is not a regular file";
        return result;
    }

    bool empty = !existed;
    if (existed) {
        switch (ReadHeader(file, result.reason)) {
            case Header::Empty: empty = true; break;
            case Header::Database: break;
            case Header::Foreign:
                result.status = Status::Damaged;
                result.reason = "not a SQLite database";
                return result;
            case Header::Unreadable: return result;
        }
    }
    // Where there is no store yet there is nothing to lose: no values are all it holds.
    result.known = empty;

    auto database = std::unique_ptr<Database>(new Database());
    // Gives up on a store that cannot be written now, leaving it as it is, and reads what
    // it holds if it can (not while another program holds it).
    auto unusable = [&](std::string reason) {
        if (database->m_db) sqlite3_db_config(database->m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool locked = database->m_db && SaysLocked(database->m_db);
        database.reset();
        result.status = Status::Unusable;
        result.reason = std::move(reason);
        result.values.clear();
        if (readWhenUnusable && !empty && !locked) {
            ReadBack back = ReadWithoutWriting(file);
            if (back.finding == Finding::Sound) {
                result.values = std::move(back.values);
                result.known = true;
            } else if (back.finding == Finding::Damaged) {
                result.status = Status::Damaged;
                result.reason = std::move(back.reason);
            }
        }
        return std::move(result);
    };
    auto damaged = [&](std::string reason) {
        if (database->m_db) sqlite3_db_config(database->m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        database.reset();
        result.status = Status::Damaged;
        result.reason = std::move(reason);
        result.values.clear();
        result.known = false;
        return std::move(result);
    };

    const int rc = sqlite3_open_v2(file.string().c_str(), &database->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) return unusable(database->m_db ? Reason(database->m_db) : sqlite3_errstr(rc));
    sqlite3* db = database->m_db;
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may be committing; wait for it rather than fail.
    sqlite3_busy_timeout(db, 1000);
    // Until the file is known to be ours and writable, closing must not fold the log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to reading a file (or a folder) it may not write.
    if (sqlite3_db_readonly(db, "main") == 1) return unusable("it is read-only");

    bool fresh = empty;
    std::string reason;
    if (!empty) {
        const Finding finding = CheckExisting(db, fresh, reason);
        if (finding == Finding::Damaged) return damaged(reason);
        if (finding == Finding::Unusable) return unusable(reason);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // WAL: a commit is one append and one fsync, and a kill at any point leaves either
    // the last commit or the new one. FULL syncs the log at every commit, so a save also
    // survives a power cut. Where WAL is not available SQLite keeps the rollback journal,
    // which gives the same guarantee.
    if (!Execute(db, "PRAGMA journal_mode=WAL") || !Execute(db, "PRAGMA synchronous=FULL")) {
        if (!empty && SaysDamaged(db)) return damaged(Reason(db));
        return unusable(Reason(db));
    }
    if (fresh) {
        // A store without a table holds nothing, whatever happens next.
        result.known = true;
        const bool created =
            Execute(db, "BEGIN IMMEDIATE") &&
            Execute(db,
                    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID") &&
            Execute(db, "PRAGMA user_version=1") && Execute(db, "COMMIT");
        if (!created) return unusable(Reason(db));
    }
    static_assert(kFormatVersion == 1, "the table made above is version 1");

    const Finding read = ReadValues(db, result.values, reason, file.string());
    if (read == Finding::Damaged) return damaged(reason);
    if (read == Finding::Unusable) return unusable(reason);
    result.known = true;
    if (!database->Prepare(reason)) return unusable(reason);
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
            error = Reason(m_db);
            return false;
        }
    }
    return true;
}

bool PreferenceStore::Database::Run(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = Reason(m_db);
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
        error = Reason(m_db);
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
            if (error.empty()) error = Reason(m_db);
            sqlite3_clear_bindings(m_upsert);
            return fail();
        }
        if (!Run(m_upsert, error)) return fail();
    }
    if (!Run(m_commit, error)) return fail();
    return true;
}

bool PreferenceStore::Database::CopyTo(const fs::path& copy, std::string& error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(copy.string().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection target(raw);
    if (rc != SQLITE_OK) {
        error = raw ? Reason(raw) : sqlite3_errstr(rc);
        return false;
    }
    sqlite3_extended_result_codes(target.get(), 1);
    // The copy keeps a rollback journal of its own, synced in full when the copy
    // commits, so it is on disk before anything that relies on it happens.
    if (!Execute(target.get(), "PRAGMA synchronous=FULL")) {
        error = Reason(target.get());
        return false;
    }
    // One step copies every page under one read of the store: a consistent snapshot.
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", m_db, "main");
    if (!backup) {
        error = Reason(target.get());
        return false;
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        error = Reason(target.get());
        return false;
    }
    return true;
}

}  // namespace quodra
