/*
 * Exercises the typed key accessors against a preference store that each test installs for itself
 * through PrefsScope, so no stored value passes from one test to the next. The cases cross the two
 * sides: a value set with the accessors is looked up raw in PlayerPrefs or on disk, and a raw
 * value put into PlayerPrefs is read back through the accessors. Failures are compared by their
 * full message, because the wording carries the stored key. The scope comes first in a test, since
 * PlayerPrefs is shared state that the scope's constructor replaces.
 */
#include "storage/PrefStorage.h"

#include "platform/core/Log.h"
#include "storage/GameProgress.h"
#include "storage/PrefsScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace quodra {
namespace {

using testing::PrefsScope;
using OptionalString = std::optional<std::string>;

// The smallest identifier the accessors accept: it returns the given name unchanged, so the tests
// can foretell the stored key.
class NamedSlot : public IStorageIdentifier {
public:
    explicit NamedSlot(std::string name) : m_name(std::move(name)) {}
    std::string Identifier() const override { return m_name; }

private:
    std::string m_name;
};

// Runs the action and returns the message of what it throws. Only Error and types derived from it
// are caught; another exception escapes and fails the test, so comparing the text checks the type
// as well. Error cannot be deduced from the argument and has to be named at the call.
template <class Error>
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    // Equal to none of the expected messages, so an action that throws nothing fails the
    // comparison with a readable reason.
    return "(nothing thrown)";
}

TEST(PrefStorageTest, BoolIsStoredAsOneOrZeroAndOnlyOneReadsTrue) {
    PrefsScope prefs;
    const PrefStorageKey<bool> flag("flag", true);
    EXPECT_TRUE(PrefStorage::GetBool(flag));  // absent: the default
    struct Case {
        int stored;
        bool read;
    };
    // The key's default is true, so the false read for 0, 2 and -1 can only come from the stored
    // number: 2 is neither rounded to 1 nor taken as unset.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        PlayerPrefs::SetInt("flag", c.stored);
        EXPECT_EQ(PrefStorage::GetBool(flag), c.read) << c.stored;
    }

    PrefStorage::SetBool(flag, true);
    // Looked up in the store itself, because reading through GetBool would hide which number was
    // written.
    EXPECT_EQ(PlayerPrefs::Store().Get("flag"), PreferenceStore::Value(1));
    PrefStorage::SetBool(flag, false);
    EXPECT_EQ(PlayerPrefs::Store().Get("flag"), PreferenceStore::Value(0));
}

// A number key holding text (another build's value, a damaged store) is not silently 0
// or false: it reads as the key's default, says so, and the text stays for recovery.
TEST(PrefStorageTest, TextWhereANumberBelongsReadsAsTheDefaultWithAWarning) {
    PrefsScope prefs;
    struct Case {
        const char* key;
        std::function<PreferenceStore::Value()> read;
        PreferenceStore::Value expected;
        const char* wanted;
    };
    // Booleans are turned into 1 or 0 so that one table can hold reads of three types. The flag
    // comes with both defaults: if the text "1" were converted, flag.off would read 1 instead of
    // 0, and if text simply meant false, flag.on would read 0 instead of 1.
    const Case cases[] = {
        {"flag.on", [] { return PreferenceStore::Value(PrefStorage::GetBool({"flag.on", true}) ? 1 : 0); }, 1,
         "an integer"},
        {"flag.off", [] { return PreferenceStore::Value(PrefStorage::GetBool({"flag.off", false}) ? 1 : 0); }, 0,
         "an integer"},
        {"count", [] { return PreferenceStore::Value(PrefStorage::GetInt({"count", 7})); }, 7, "an integer"},
        {"volume", [] { return PreferenceStore::Value(PrefStorage::GetFloat({"volume", 0.5f})); }, 0.5f, "a float"},
    };
    for (const Case& c : cases) {
        PlayerPrefs::SetString(c.key, "1");
        // Created after the write and anew for each row, so the log it holds belongs to this row's
        // read alone.
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected) << c.key;
        // Comparing the whole list also fixes the count: one read gives exactly one warning.
        EXPECT_EQ(log.Messages(LogLevel::Warning),
                  std::vector<std::string>{"[Quodra.Storage] Key '" + std::string(c.key) + "' holds text, not " +
                                           c.wanted + ": read as its default"})
            << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(c.key), "1") << c.key;
    }
}

TEST(PrefStorageTest, ReadsGiveTheDefaultsAndWriteNothing) {
    PrefsScope prefs;
    EXPECT_EQ(PrefStorage::GetInt(PrefStorageKey<int>("i", 7)), 7);
    EXPECT_EQ(PrefStorage::GetFloat(PrefStorageKey<float>("f", 0.5f)), 0.5f);
    EXPECT_EQ(PrefStorage::GetString(PrefStorageKey<OptionalString>("s", std::nullopt)), std::nullopt);
    EXPECT_EQ(PrefStorage::GetString(PrefStorageKey<OptionalString>("e", std::string())), std::string());
    EXPECT_FALSE(PrefStorage::GetBool(PrefStorageKey<bool>("b", false)));
    EXPECT_EQ(PrefStorage::GetObject(PrefStorageKey<std::shared_ptr<GameProgress>>("o", nullptr)), nullptr);
    // Has to stand before the SetInt below: up to here only reads have run, so a key found now
    // would be a default that a read had stored.
    EXPECT_TRUE(PlayerPrefs::Store().Keys().empty());

    // A value of another type counts as nothing stored.
    PlayerPrefs::SetInt("s", 3);
    EXPECT_EQ(PrefStorage::GetString(PrefStorageKey<OptionalString>("s", "fallback")), "fallback");
}

TEST(PrefStorageTest, EveryWriteReachesTheDiskAtOnce) {
    PrefsScope prefs(PrefsScope::Kind::File);
    const PrefStorageKey<int> count("count", 0);
    const PrefStorageKey<float> volume("volume", 1.0f);
    const PrefStorageKey<OptionalString> name("name", std::nullopt);
    const PrefStorageKey<bool> flag("flag", false);
    const PrefStorageKey<std::shared_ptr<GameProgress>> record("record", nullptr);

    // No Save call stands between a set and its check, so each accessor has to commit by itself.
    PrefStorage::SetInt(count, 4);
    EXPECT_EQ(prefs.OnDisk("count"), PreferenceStore::Value(4));
    PrefStorage::SetFloat(volume, 0.25f);
    EXPECT_EQ(prefs.OnDisk("volume"), PreferenceStore::Value(0.25f));
    PrefStorage::SetString(name, "Ada");
    EXPECT_EQ(prefs.OnDisk("name"), PreferenceStore::Value(std::string("Ada")));
    PrefStorage::SetBool(flag, true);
    EXPECT_EQ(prefs.OnDisk("flag"), PreferenceStore::Value(1));
    auto progress = std::make_shared<GameProgress>();
    progress->MarkLevelAsComplete("w1", "l1");
    PrefStorage::SetObject(record, progress);
    // The text is compared character by character, so field names, their order and the lack of
    // spaces are part of the stored format; changing them affects records that players already
    // have.
    const std::string recordText = R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})";
    EXPECT_EQ(prefs.OnDisk("record"), PreferenceStore::Value(recordText));
    PrefStorage::Delete(count);
    // The deletion is committed too: the file opened anew has no entry at all, not a 0.
    EXPECT_EQ(prefs.OnDisk("count"), std::nullopt);
}

TEST(PrefStorageTest, AKeyThatNeedsAStorageIdIsStoredPerIdentifier) {
    PrefsScope prefs;
    // The third argument makes the key need an identifier. Its stored name is then key, dot,
    // identifier, so "score" with "abc" becomes "score.abc".
    const PrefStorageKey<int> score("score", 0, true);
    const NamedSlot abc("abc");
    const NamedSlot other("other");
    PrefStorage::SetInt(score, 12, &abc);
    EXPECT_EQ(PlayerPrefs::Store().Keys(), std::vector<std::string>{"score.abc"});
    EXPECT_EQ(PrefStorage::GetInt(score, &abc), 12);
    // The 12 lies under "score.abc", so a read for the other identifier finds no entry and gives
    // the key's default 0.
    EXPECT_EQ(PrefStorage::GetInt(score, &other), 0);
    EXPECT_EQ(PrefStorage::StoredKey(score, &abc), "score.abc");

    // An identifier given to a key that needs none is ignored.
    const PrefStorageKey<int> plain("plain", 0);
    PrefStorage::SetInt(plain, 5, &abc);
    EXPECT_EQ(PlayerPrefs::GetInt("plain"), 5);
    // Written with one identifier and read with another: both have to reach the bare key "plain".
    EXPECT_EQ(PrefStorage::GetInt(plain, &other), 5);
}

TEST(PrefStorageTest, AKeyThatNeedsAStorageIdFailsWithoutOneAndStoresNothing) {
    PrefsScope prefs;
    const PrefStorageKey<int> score("score", 0, true);
    const std::string expected = "[Quodra.Storage] Key 'score' need storage identifier.";
    // Each entry leaves the identifier out. Writing, reading, deleting and record access must fail
    // with the same message, and before anything is written, as the empty key list below shows.
    const std::function<void()> uses[] = {
        [&] { PrefStorage::SetInt(score, 1); },
        [&] { (void)PrefStorage::GetInt(score); },
        [&] { PrefStorage::Delete(score); },
        [] { PrefStorage::SetObject(PrefStorageKey<std::shared_ptr<GameProgress>>("score", nullptr, true),
                                    std::make_shared<GameProgress>()); },
        // The missing identifier is reported before the wrong accessor.
        [] { (void)PrefStorage::GetObject(PrefStorageKey<int>("score", 0, true)); },
    };
    for (const auto& use : uses) EXPECT_EQ(MessageOf<std::invalid_argument>(use), expected);
    EXPECT_TRUE(PlayerPrefs::Store().Keys().empty());
}

TEST(PrefStorageTest, RecordAccessorsRefusePlainTypesNamingTheTypeAndTheStoredKey) {
    PrefsScope prefs;
    const NamedSlot abc("abc");
    struct Case {
        std::function<void()> use;
        std::string message;
    };
    const std::string prefix = "[Quodra.Storage] Use appropriate getter/setter methods for type ";
    // The type is checked before any value is touched, so these calls fail on an empty store too.
    // The last row passes an identifier, and its message must name the full stored key "s.abc"
    // instead of the bare "s".
    const Case cases[] = {
        {[] { (void)PrefStorage::GetObject(PrefStorageKey<int>("n", 0)); }, prefix + "Int32 (key: n)"},
        {[] { (void)PrefStorage::GetObject(PrefStorageKey<OptionalString>("s", std::nullopt)); },
         prefix + "String (key: s)"},
        {[] { PrefStorage::SetObject(PrefStorageKey<float>("f", 0.0f), 1.0f); }, prefix + "Single (key: f)"},
        {[] { PrefStorage::SetObject(PrefStorageKey<bool>("b", false), true); }, prefix + "Boolean (key: b)"},
        {[&] { (void)PrefStorage::GetObject(PrefStorageKey<OptionalString>("s", std::nullopt, true), &abc); },
         prefix + "String (key: s.abc)"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf<NotSupportedError>(c.use), c.message);
    EXPECT_TRUE(PlayerPrefs::Store().Keys().empty());
}

TEST(PrefStorageTest, AnEmptyRecordTextGivesTheKeysOwnDefaultObject) {
    PrefsScope prefs;
    const PrefStorageKey<std::shared_ptr<GameProgress>> none("progress", nullptr);
    PlayerPrefs::SetString("progress", "");
    EXPECT_EQ(PrefStorage::GetObject(none), nullptr);  // not an empty record

    // This default has content of its own, and the checks compare addresses, so a newly parsed
    // record with equal content would not pass for it.
    auto fallback = std::make_shared<GameProgress>();
    fallback->MarkLevelAsComplete("w", "l");
    const PrefStorageKey<std::shared_ptr<GameProgress>> withDefault("other", fallback);
    EXPECT_EQ(PrefStorage::GetObject(withDefault).get(), fallback.get());  // the very object
    PlayerPrefs::SetString("other", "");
    EXPECT_EQ(PrefStorage::GetObject(withDefault).get(), fallback.get());

    // A null record is stored as the empty text and so reads back as the default.
    PrefStorage::SetObject(withDefault, std::shared_ptr<GameProgress>());
    // The fallback "absent" would show up here if storing a null record removed the key instead of
    // writing to it.
    EXPECT_EQ(PlayerPrefs::GetString("other", "absent"), "");
    EXPECT_EQ(PrefStorage::GetObject(withDefault).get(), fallback.get());
}

TEST(PrefStorageTest, ARecordIsParsedAnewOnEachReadAndBadTextReachesTheCaller) {
    PrefsScope prefs;
    const PrefStorageKey<std::shared_ptr<GameProgress>> key("progress", nullptr);
    PlayerPrefs::SetString("progress", R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})");
    const auto first = PrefStorage::GetObject(key);
    const auto second = PrefStorage::GetObject(key);
    // Stops the test here on null, because first is dereferenced below.
    ASSERT_NE(first, nullptr);
    // Two reads give two objects, so a change made to one record cannot show up in another
    // reader's.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->HasCompletedLevel("w1", "l1"));

    // A cut-off object, plain words, a field of the wrong type and an array in place of the
    // object. Unlike text under a number key, none of these falls back to the default: GetObject
    // has to throw.
    for (const char* bad : {"{", "not json", R"({"m_worldProgressions":"w1"})", "[1,2]"}) {
        PlayerPrefs::SetString("progress", bad);
        EXPECT_THROW((void)PrefStorage::GetObject(key), std::exception) << bad;
    }
}

}  // namespace
}  // namespace quodra
