/*
 * Exercises PreferenceStore on real files in a temporary folder: values and types across a reopen,
 * unusable files, failing saves, and the static PlayerPrefs calls that reach one installed store.
 * The usual path is to change a store, save it, destroy it, and open the same path again, so that
 * the answers come from the file and not from memory. Direct SQLite calls and plain file writes
 * play the part of other programs and of damage. LogCapture gives the second half of the verdict,
 * so where it is created or cleared decides which messages a test counts.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace quodra {
namespace {

namespace fs = std::filesystem;
using Value = PreferenceStore::Value;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string and not a failure.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Runs SQL on a file with SQLite directly, as another program would; returns the first
// column of every row.
std::vector<std::string> RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    const char* rest = sql.c_str();
    // SQLite compiles one statement at a time and moves rest past it, so a text such as "CREATE
    // ...; INSERT ...;" runs in two turns of the loop.
    while (*rest) {
        EXPECT_EQ(sqlite3_prepare_v2(db, rest, -1, &statement, &rest), SQLITE_OK) << sqlite3_errmsg(db);
        // No statement means that the compile failed or that only blanks or comments were left, so
        // there is nothing to step through.
        if (!statement) break;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            // SQLite owns the text and may drop it at the next step, hence the copy. A NULL column
            // gives a null pointer, which std::string cannot take, and is returned as "".
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        // Must come before the close: sqlite3_close refuses to close a connection that still has
        // open statements.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// The quotes matter when searching a log line: the name of a moved store begins with the store's
// own path, so the bare path would also be found inside the path of its copy.
std::string Quoted(const fs::path& path) {
    std::string text = "'";
    return text.append(path.string()).append("'");
}

// Counts moved stores, not moved files. A "-wal" or "-shm" file moved along with its store carries
// the same prefix and would otherwise make one store look like two.
std::vector<fs::path> DamagedCopies(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    // Must stay declared before m_file, whose initializer uses it. GoogleTest builds a new fixture
    // for each test, so each one starts with no store file.
    testing::TempDir m_dir;
    fs::path m_file = m_dir.Path() / "prefs.sqlite";
};

TEST_F(PreferenceStoreTest, EveryTypeOfValueComesBackExactlyAfterSaveAndReopen) {
    struct Case {
        std::string key;
        Value value;
    };
    // The keys with quotes and SQL in them, and the empty key, must be handled as plain data. NaN
    // has no place here because SetFloat refuses it. The bytes \xfe and \xff are not valid UTF-8,
    // so "string.bytes" also shows that text is not re-encoded on the way.
    const std::vector<Case> cases{
        {"int.zero", 0},
        {"int.negative", -42},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"float.tenth", 0.1f},
        {"float.third", 1.0f / 3.0f},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.digits", std::string("0042")},  // must stay text, not become 42
        {"string.unicode", std::string("h\u00e9llo \u2013 \u5b50\u4f9b \U0001F9E9")},
        {"string.bytes", std::string("\x01\x7f\xfe\xff tab\tnewline\n")},
        {"string.long", std::string(100000, 'q')},
        {"it's \"quoted\"", std::string("value with 'quotes'")},
        {"'); DROP TABLE prefs; --", std::string("SELECT * FROM prefs WHERE key = '' OR 1=1")},
        {"", std::string("the empty key")},
        {"\u00fcber.key", 7},
    };
    // Created before the first open, so opening, saving and reopening all have to stay silent.
    LogCapture log;
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        for (const Case& c : cases) {
            // get_if gives a pointer only for the type the variant holds, so exactly one of the
            // three setters runs for each case.
            if (const int* i = std::get_if<int>(&c.value)) store->SetInt(c.key, *i);
            if (const float* f = std::get_if<float>(&c.value)) store->SetFloat(c.key, *f);
            if (const std::string* s = std::get_if<std::string>(&c.value)) store->SetString(c.key, *s);
        }
        ASSERT_TRUE(store->Save());
    }
    std::unique_ptr<PreferenceStore> reopened = PreferenceStore::Open(m_file);
    std::vector<std::string> expectedKeys;
    for (const Case& c : cases) {
        expectedKeys.push_back(c.key);
        const std::optional<Value> value = reopened->Get(c.key);
        ASSERT_TRUE(value.has_value()) << c.key;
        // Comparing the variants below would also catch a changed type, but this check names it as
        // such: "0042" coming back as the int 42 fails here first.
        EXPECT_EQ(value->index(), c.value.index()) << c.key;
        EXPECT_EQ(*value, c.value) << c.key;
    }
    // Keys() is expected in byte order whatever the order of insertion: the empty key comes first,
    // and the key starting with a non-ASCII letter last.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(reopened->Keys(), expectedKeys);
    EXPECT_TRUE(log.Entries().empty());

    // Other programs reading the file see each value in its own SQLite type.
    EXPECT_EQ(RawSql(m_file, "SELECT typeof(value) FROM prefs WHERE key IN ('int.max', 'float.tenth', "
                             "'string.digits') ORDER BY key"),
              (std::vector<std::string>{"real", "integer", "text"}));
}

TEST_F(PreferenceStoreTest, UnsavedChangesAreSeenAtOnceButLostWithoutSave) {
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        store->SetInt("level", 3);
        ASSERT_TRUE(store->Save());
        // In memory "level" goes to 4, is deleted, then becomes 5: the last change to a key wins.
        // None of it is saved, and destroying the store must not save it either, or the reopen
        // below would find 5 instead of 3.
        store->SetInt("level", 4);
        store->SetString("name", "Ada");
        store->DeleteKey("level");
        store->SetInt("level", 5);
        EXPECT_EQ(store->GetInt("level"), 5);
        EXPECT_EQ(store->GetString("name"), "Ada");
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"level", "name"}));
    }
    std::unique_ptr<PreferenceStore> reopened = PreferenceStore::Open(m_file);
    EXPECT_EQ(reopened->GetInt("level"), 3);
    EXPECT_FALSE(reopened->HasKey("name"));
}

TEST_F(PreferenceStoreTest, DeletionsAreKeptByTheNextSave) {
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Save());
        store->DeleteKey("b");
        // Deleting a key that does not exist is allowed and must not make the next save fail.
        store->DeleteKey("never.stored");
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(PreferenceStore::Open(m_file)->Keys(), (std::vector<std::string>{"a", "c"}));
    {
        // Values set after DeleteAll, before the save, survive it.
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        // The save has to apply the wipe before the new value. The other way round, "v" would be
        // wiped together with "a" and "c".
        store->DeleteAll();
        EXPECT_TRUE(store->Keys().empty());
        store->SetString("v", "1.0");
        ASSERT_TRUE(store->Save());
    }
    std::unique_ptr<PreferenceStore> reopened = PreferenceStore::Open(m_file);
    EXPECT_EQ(reopened->Keys(), std::vector<std::string>{"v"});
    EXPECT_EQ(reopened->GetString("v"), "1.0");
    reopened->DeleteAll();
    ASSERT_TRUE(reopened->Save());
    reopened.reset();
    EXPECT_TRUE(PreferenceStore::Open(m_file)->Keys().empty());
}

TEST_F(PreferenceStoreTest, ReadingAValueAsAnotherTypeGivesTheDefault) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
    store->SetInt("int", 7);
    store->SetFloat("float", 2.5f);
    store->SetString("string", "7");
    ASSERT_TRUE(store->Save());
    // Reopened so that the types are those read back from the file, not those still in memory.
    store = PreferenceStore::Open(m_file);
    // The getters do not convert: the int 7 is not read as 7.0f, nor the text "7" as the int 7.
    // Each default differs from the stored value, so a silent conversion would show.
    EXPECT_EQ(store->GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("int", "none"), "none");
    EXPECT_EQ(store->GetInt("float", -1), -1);
    EXPECT_EQ(store->GetString("float", "none"), "none");
    EXPECT_EQ(store->GetInt("string", -1), -1);
    EXPECT_EQ(store->GetFloat("string", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("missing", -1), -1);
    // The right type still reads.
    EXPECT_EQ(store->GetInt("int", -1), 7);
    EXPECT_EQ(store->GetFloat("float", -1.0f), 2.5f);
    EXPECT_EQ(store->GetString("string", "none"), "7");
}

TEST_F(PreferenceStoreTest, NotANumberIsRefusedWithAWarning) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
    store->SetFloat("volume", 0.5f);
    LogCapture log;
    // SQLite turns a bound NaN into NULL, so it could not come back as a float. The refusal leaves
    // the earlier 0.5 in place, and the save at the end still succeeds.
    store->SetFloat("volume", std::nanf(""));
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);
    ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Warning)[0].find("'volume'"), std::string::npos);
    EXPECT_TRUE(store->Save());
}

// How a store file can be found damaged: each leaves the file aside untouched, says so
// once, and the game goes on with an empty store at the same path.
struct DamageCase {
    const char* name;
    // Called on a path where nothing exists yet; leaves something there that cannot be used as a
    // store.
    void (*make)(const fs::path& file);
    const char* reason;  // part of the error line
};

// The formula gives the same bytes in each run, starting 13, 151. A SQLite file starts with the
// letter S, which is 83, so the very first byte already rules this one out.
void WriteGarbage(const fs::path& file) {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
    std::ofstream(file, std::ios::binary) << bytes;
}

// SQLite looks for a write-ahead log under the database's name plus "-wal". The log has to move
// aside with its store, or it would lie next to the fresh one.
void WriteGarbageWithLog(const fs::path& file) {
    WriteGarbage(file);
    fs::path log = file;
    log += "-wal";
    std::ofstream(log, std::ios::binary) << "not a log either";
}

// 400 texts of 300 characters make at least 120000 bytes, spread over many pages. Cutting the file
// in half keeps its valid header but loses pages that it refers to, so it is still recognised as
// SQLite and only then found broken.
void WriteTruncatedStore(const fs::path& file) {
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
        for (int i = 0; i < 400; ++i)
            store->SetString(std::string("key").append(std::to_string(i)), std::string(300, 'a' + i % 26));
        ASSERT_TRUE(store->Save());
    }
    // Read only after the block above has closed the store, since a save may lie in the log until
    // then. The size check below confirms that the data reached the main file.
    const std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 40000u);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
}

// A sound SQLite database that belongs to something else: being readable is not enough to be taken
// for a store.
void WriteOtherSchema(const fs::path& file) {
    RawSql(file, "CREATE TABLE scores (id INTEGER PRIMARY KEY, points INTEGER); INSERT INTO scores VALUES (1, 99);");
}

// The table name fits and only a column differs, "name" instead of "key", so the columns
// themselves have to be checked.
void WriteOtherColumns(const fs::path& file) {
    RawSql(file, "CREATE TABLE prefs (name TEXT PRIMARY KEY, value); PRAGMA user_version=1;");
}

// The table and its row could be read. Only user_version 2 sets the file apart, and the test
// expects none of its values to be used.
void WriteNewerFormat(const fs::path& file) {
    RawSql(file, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
                 "INSERT INTO prefs VALUES ('a', 1); PRAGMA user_version=2;");
}

// The file inside lets the test check that the folder was moved with its contents.
void MakeFolder(const fs::path& file) {
    fs::create_directories(file);
    std::ofstream(file / "inside.txt") << "kept";
}

class DamagedStoreTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideUntouchedWithOneErrorAndAFreshStoreTakesItsPlace) {
    testing::TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    GetParam().make(file);
    const bool folder = fs::is_directory(file);
    // Taken before the store is opened, because afterwards the path belongs to the fresh store.
    const std::string original = folder ? ReadBytes(file / "inside.txt") : ReadBytes(file);
    fs::path logFile = file;
    logFile += "-wal";
    const bool hadLog = fs::exists(logFile);
    const std::string originalLog = hadLog ? ReadBytes(logFile) : "";

    LogCapture log;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_EQ(store->GetInt("Level", 1), 1);

    const std::vector<fs::path> aside = DamagedCopies(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    const std::string name = aside[0].filename().string();
    // prefs.sqlite.damaged-YYYYmmdd-HHMMSS
    ASSERT_EQ(name.size(), std::string("prefs.sqlite.damaged-").size() + 15) << name;
    // The stamp has 15 characters, 8 for the date, a hyphen and 6 for the time, which puts the
    // hyphen at offset 8.
    EXPECT_EQ(name[std::string("prefs.sqlite.damaged-").size() + 8], '-');
    EXPECT_EQ(folder ? ReadBytes(aside[0] / "inside.txt") : ReadBytes(aside[0]), original);
    if (hadLog) {
        fs::path asideLog = aside[0];
        asideLog += "-wal";
        EXPECT_EQ(ReadBytes(asideLog), originalLog);
    }

    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Together with the line above: one error, and no entry of any other level beside it.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(errors[0].find(Quoted(file)), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(Quoted(aside[0])), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];

    // The fresh store is a working one.
    store->SetInt("Level", 2);
    ASSERT_TRUE(store->Save());
    store.reset();
    // Drops the error about the damage, so that the check below sees only what the reopening logs.
    log.Clear();
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("Level"), 2);
    EXPECT_TRUE(log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(DamageCase{"Garbage", WriteGarbage, "not a SQLite database"},
                      DamageCase{"GarbageWithLog", WriteGarbageWithLog, "not a SQLite database"},
                      DamageCase{"Truncated", WriteTruncatedStore, "malformed"},
                      DamageCase{"OtherSchema", WriteOtherSchema, "no prefs table"},
                      DamageCase{"OtherColumns", WriteOtherColumns, "other columns"},
                      DamageCase{"NewerFormat", WriteNewerFormat, "format version 2"},
                      DamageCase{"Folder", MakeFolder, "folder"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Both stores can be moved aside within the same second, when a name made from the time alone
// would be the same for both.
TEST_F(PreferenceStoreTest, ASecondDamagedStoreDoesNotReplaceTheFirstOneMovedAside) {
    WriteGarbage(m_file);
    const std::string first = ReadBytes(m_file);
    const std::string second = "second damaged store, other bytes";
    LogCapture log;
    // Closes the fresh store at once, so its file can be overwritten with the second damage.
    PreferenceStore::Open(m_file).reset();
    std::ofstream(m_file, std::ios::binary | std::ios::trunc) << second;
    PreferenceStore::Open(m_file).reset();

    std::vector<std::string> kept;
    for (const fs::path& aside : DamagedCopies(m_dir.Path())) kept.push_back(ReadBytes(aside));
    // A folder is listed in no fixed order, so both sides are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected{first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
}

// To SQLite a file of zero bytes is a valid database with nothing in it, so it is neither reported
// nor moved aside.
TEST_F(PreferenceStoreTest, AnEmptyFileBecomesAStoreWithoutComplaint) {
    std::ofstream(m_file, std::ios::binary).flush();
    LogCapture log;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(PreferenceStore::Open(m_file)->GetInt("a"), 1);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(DamagedCopies(m_dir.Path()).empty());
}

TEST_F(PreferenceStoreTest, AStoreThatCannotBeMadeKeepsValuesInMemoryAndIsMadeOnceItCanBe) {
    // A file where the store's folder should be: nothing can be created below it.
    const fs::path blocker = m_dir.Write("blocker", "a file");
    const fs::path file = blocker / "prefs.sqlite";
    LogCapture log;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(file);
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Error)[0].find(file.string()), std::string::npos);
    EXPECT_EQ(store->File(), file);

    store->SetInt("a", 1);
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);  // the fault is told once, not at every save
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(ReadBytes(blocker), "a file");

    // Once the place is free, the next save makes the store with what was kept.
    fs::remove(blocker);
    // With the blocker removed, not even the folder exists, so this save has to create the folder
    // as well as the file.
    EXPECT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("a"), 1);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

TEST_F(PreferenceStoreTest, ASaveThatFailsKeepsItsChangesForTheNextSave) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
    store->SetInt("kept", 1);
    ASSERT_TRUE(store->Save());
    // One new value and one deletion are left pending, so the final check covers both kinds of
    // change.
    store->SetInt("a", 2);
    store->DeleteKey("kept");

    // Another program holds the write lock for longer than the store waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.string().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once and not at the first write, so the store's save meets
    // it although this connection changes nothing.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        EXPECT_FALSE(store->Save());
        ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Messages(LogLevel::Error)[0].find(m_file.string()), std::string::npos);
        EXPECT_NE(log.Messages(LogLevel::Error)[0].find("locked"), std::string::npos);
    }
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(store->Save());
    store.reset();
    store = PreferenceStore::Open(m_file);
    // Only "a" is left: the value and the deletion both outlived the failed save.
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(store->GetInt("a"), 2);
}

TEST_F(PreferenceStoreTest, AStoreLockedByAnotherProgramIsLeftWhereItIs) {
    {
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        store->SetInt("Level", 12);
        ASSERT_TRUE(store->Save());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.string().c_str(), &other), SQLITE_OK);
    // The store keeps a write-ahead log, and with one BEGIN EXCLUSIVE alone would still let others
    // read. The exclusive locking mode keeps readers out too, so the open itself fails.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(m_file);
        ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Messages(LogLevel::Error)[0].find("locked"), std::string::npos)
            << log.Messages(LogLevel::Error)[0];
        // The store opens without the values it could not read. A lock is not damage, so the file
        // must stay in place; once the lock is gone, the level 12 is found again.
        EXPECT_FALSE(store->HasKey("Level"));
        EXPECT_TRUE(DamagedCopies(m_dir.Path()).empty());
    }
    sqlite3_close(other);
    EXPECT_EQ(PreferenceStore::Open(m_file)->GetInt("Level"), 12);
}

TEST(PlayerPrefsTest, ReachesTheInstalledStore) {
    testing::TempDir dir;
    // The "data" folder does not exist yet, so opening the store has to create it.
    const fs::path file = dir.Path() / "data" / "prefs.sqlite";
    PlayerPrefs::Install(PreferenceStore::Open(file));
    EXPECT_EQ(PlayerPrefs::Store().File(), file);
    PlayerPrefs::SetInt("Level", 4);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("PlayerName", "Ada");
    EXPECT_TRUE(PlayerPrefs::HasKey("Level"));
    EXPECT_TRUE(PlayerPrefs::Save());
    // Left unsaved on purpose. The next store is opened before Install is called with it, so it
    // reads the file while this one is still installed.
    PlayerPrefs::DeleteKey("volume");

    // A fresh install from the same file sees what was saved, not the unsaved delete.
    PlayerPrefs::Install(PreferenceStore::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Ada");
    // Clears only the installed store; nothing is saved before it is replaced.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));

    // Without a file the store lives in memory, and saving it is no failure.
    PlayerPrefs::Install(nullptr);
    EXPECT_TRUE(PlayerPrefs::Store().File().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    PlayerPrefs::SetInt("Level", 9);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 9);
    // The installed store is shared by the whole process, so the level 9 set above must not be
    // left for later tests.
    PlayerPrefs::Install(PreferenceStore::InMemory());
}

}  // namespace
}  // namespace quodra
