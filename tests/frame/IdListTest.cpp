/*
 * Checks the id lists for states, views, sounds, particles and pools. A list built in code holds
 * the defaults of its type, while IdList::Load takes the ids from a JSON file named after the type
 * in the runtime's resource folder. Load gives null for a missing or malformed file. What is
 * logged for a missing file depends on the kind, and a malformed one logs its reason ahead of that
 * message.
 */
#include "frame/IdList.h"

#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

using Ids = std::vector<std::string>;

TEST(IdListTest, NewListsHoldTheirDefaults) {
    EXPECT_EQ(StateIds().Ids, (Ids{"menu", "game", "success", "failed", "levelSelection"}));
    EXPECT_EQ(ViewIds().Ids, (Ids{"menu", "game", "success", "failed", "message", "settings", "levelSelection"}));
    EXPECT_EQ(SoundGroupIds().Ids, (Ids{"Music", "Effects", "Voices"}));
    EXPECT_TRUE(SoundIds().Ids.empty());
    EXPECT_TRUE(ParticleIds().Ids.empty());
    EXPECT_TRUE(PoolIds().Ids.empty());
}

TEST(IdListTest, ExistsIsExactAndCaseSensitive) {
    StateIds list;
    EXPECT_TRUE(list.Exists("menu"));
    EXPECT_FALSE(list.Exists("Menu"));
    EXPECT_FALSE(list.Exists("menu "));
    EXPECT_FALSE(list.Exists(""));
    // An absent id may be asked for and is simply not in the list.
    EXPECT_FALSE(list.Exists(std::nullopt));
    EXPECT_FALSE(SoundIds().Exists("anything"));
}

TEST(IdListTest, LoadsTheAuthoredFileByTypeName) {
    testing::TempDir dir;
    dir.Write("StateIds.json", R"({"Ids": ["menu", "game", "menu"]})");
    testing::TestRuntime runtime(dir.Path());
    LogCapture log;
    std::shared_ptr<StateIds> list = IdList::Load<StateIds>();
    ASSERT_TRUE(list);
    // Order and duplicates stay as written. The result has three ids and not the five defaults, so
    // the file replaces them and is not merged with them.
    EXPECT_EQ(list->Ids, (Ids{"menu", "game", "menu"}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(IdListTest, AFileWithoutIdsIsAnEmptyList) {
    testing::TempDir dir;
    dir.Write("StateIds.json", "{}");
    testing::TestRuntime runtime(dir.Path());
    std::shared_ptr<StateIds> list = IdList::Load<StateIds>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Ids.empty());
    // The id menu is a default of StateIds, so not finding it shows that a file without Ids does
    // not fall back to the defaults.
    EXPECT_FALSE(list->Exists("menu"));
}

// A missing file logs the user's message at its level; nothing else.
TEST(IdListTest, MissingFilesLogEachKindsMessageAtItsLevel) {
    testing::TempDir empty;
    testing::TestRuntime runtime(empty.Path());
    struct Case {
        // Returns true when Load gave null, which lets lists of different types share one table.
        std::function<bool()> load;
        std::vector<LogEntry> expected;
    };
    // Wording and level are compared exactly. SoundGroupIds may be absent without a word, and
    // ParticleIds leaves only an information line.
    const Case cases[] = {
        {[] { return !IdList::Load<StateIds>(); }, {{LogLevel::Error, "StateIds file not found in Resources"}}},
        {[] { return !IdList::Load<ViewIds>(); }, {{LogLevel::Error, "ViewIds file not found in Resources"}}},
        {[] { return !IdList::Load<SoundIds>(); },
         {{LogLevel::Error, "SoundIds file not found in resources folder"}}},
        {[] { return !IdList::Load<SoundGroupIds>(); }, {}},
        {[] { return !IdList::Load<ParticleIds>(); }, {{LogLevel::Info, "ParticleIds file not found in Resources"}}},
        {[] { return !IdList::Load<PoolIds>(); }, {{LogLevel::Error, "PoolIds file not found in Resources"}}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.load());
        EXPECT_EQ(log.Entries(), c.expected);
    }
}

TEST(IdListTest, MalformedFilesAreRefusedWithTheReasonAndTheMissingMessage) {
    const char* malformed[] = {
        "",                          // empty file
        "{\"Ids\": [\"menu\"",       // truncated
        "[\"menu\"]",                // not an object
        "{\"Ids\": \"menu\"}",       // not an array
        "{\"Ids\": [\"menu\", 3]}",  // not a string
        "{\"Ids\": [null]}",
    };
    for (const char* text : malformed) {
        testing::TempDir dir;
        dir.Write("StateIds.json", text);
        // Each text gets its own folder and runtime, so no case can see the file of the one
        // before.
        testing::TestRuntime runtime(dir.Path());
        LogCapture log;
        EXPECT_FALSE(IdList::Load<StateIds>()) << text;
        const std::vector<LogEntry> entries = log.Entries();
        // First the reason, then the same line as for a missing file, since the caller gets null
        // either way. Only the start of the reason is fixed; the rest may vary with the fault in
        // the file.
        ASSERT_EQ(entries.size(), 2u) << text;
        EXPECT_EQ(entries[0].level, LogLevel::Warning);
        EXPECT_TRUE(entries[0].message.starts_with("[Resources] StateIds.json is malformed: ")) << entries[0].message;
        EXPECT_EQ(entries[1], (LogEntry{LogLevel::Error, "StateIds file not found in Resources"}));
    }
}

TEST(IdListTest, ShippedListsLoadAndNameTheStatesAndViewsTheGameUses) {
    testing::TestRuntime runtime;  // the build's baked resources
    LogCapture log;
    std::shared_ptr<StateIds> states = IdList::Load<StateIds>();
    std::shared_ptr<ViewIds> views = IdList::Load<ViewIds>();
    ASSERT_TRUE(states);
    ASSERT_TRUE(views);
    EXPECT_TRUE(states->Exists("menu"));
    // The id age_gate is not among the defaults of ViewIds, so finding it also shows that the list
    // came from the shipped file.
    for (const char* view : {"menu", "levelSelection", "game", "settings", "age_gate"})
        EXPECT_TRUE(views->Exists(view)) << view;
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace quodra
