/*
 * Tests the record of completed levels in memory and as JSON text: marking, asking, writing with
 * ToJson and reading with FromJson. Text and Parse are the two directions, and comparing whole
 * texts checks order, duplicates and spacing at once. JSON of the wrong shape must end in a
 * std::invalid_argument, whose message is compared too.
 */
#include "storage/GameProgress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

std::string Text(const GameProgress& progress) { return ToJson(progress); }

GameProgress Parse(std::string_view text) {
    GameProgress progress;
    FromJson(text, progress);
    return progress;
}

TEST(GameProgressTest, TextIsCompactWithMembersInDeclarationOrder) {
    GameProgress progress;
    EXPECT_EQ(Text(progress), R"({"m_worldProgressions":[]})");
    progress.MarkLevelAsComplete("w1", "l1");
    progress.MarkLevelAsComplete("w1", "l2");
    EXPECT_EQ(Text(progress), R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1","l2"]}]})");
}

TEST(GameProgressTest, MarkingTwiceKeepsOneEntryAndANewWorldGoesLast) {
    GameProgress progress;
    progress.MarkLevelAsComplete("w1", "l2");
    progress.MarkLevelAsComplete("w1", "l1");
    progress.MarkLevelAsComplete("w1", "l2");
    progress.MarkLevelAsComplete("w2", "l1");
    // w1 is marked again after w2 was added: the level joins the existing w1 entry and the worlds
    // keep their order.
    progress.MarkLevelAsComplete("w1", "l3");
    const std::vector<WorldProgress> worlds = progress.WorldProgressions();
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0].WorldID(), "w1");
    // Levels stand in the order they were first marked: the second l2 neither adds an entry nor
    // moves the first one.
    EXPECT_EQ(worlds[0].LevelIDs(), (std::vector<std::string>{"l2", "l1", "l3"}));
    EXPECT_EQ(worlds[1].WorldID(), "w2");
    EXPECT_EQ(worlds[1].LevelIDs(), std::vector<std::string>{"l1"});
}

TEST(GameProgressTest, QueriesCompareIdsExactlyAndPerWorld) {
    GameProgress progress;
    progress.MarkLevelAsComplete("w1", "l1");
    EXPECT_TRUE(progress.HasCompletedLevel("w1", "l1"));
    EXPECT_FALSE(progress.HasCompletedLevel("W1", "l1"));
    EXPECT_FALSE(progress.HasCompletedLevel("w1", "L1"));
    EXPECT_FALSE(progress.HasCompletedLevel("w2", "l1"));
    EXPECT_FALSE(progress.HasCompletedLevel("w1", ""));
}

TEST(GameProgressTest, ReadingTheTextBackRestoresTheSameListsInOrder) {
    const std::string text =
        R"({"m_worldProgressions":[{"m_worldID":"b","m_levelIDs":["z","a","m"]},{"m_worldID":"a","m_levelIDs":[]}]})";
    const GameProgress progress = Parse(text);
    // Neither the worlds (b, a) nor the levels (z, a, m) are in sorted order, and a has no levels,
    // so sorting or dropping empty worlds would fail here.
    EXPECT_EQ(Text(progress), text);
    EXPECT_TRUE(progress.HasCompletedLevel("b", "a"));
    EXPECT_FALSE(progress.HasCompletedLevel("a", "z"));
}

TEST(GameProgressTest, TheFirstEntryOfAWorldAnswersWhenTheTextRepeatsIt) {
    GameProgress progress = Parse(
        R"({"m_worldProgressions":[{"m_worldID":"w","m_levelIDs":["l1"]},{"m_worldID":"w","m_levelIDs":["l2"]}]})");
    // A query stops at the first entry for w, which holds l1 alone. Marking goes to that same
    // entry, which becomes l1, l3.
    EXPECT_FALSE(progress.HasCompletedLevel("w", "l2"));
    progress.MarkLevelAsComplete("w", "l3");
    EXPECT_EQ(progress.WorldProgressions()[0].LevelIDs(), (std::vector<std::string>{"l1", "l3"}));
}

TEST(GameProgressTest, AnyLayoutOfTheSameJsonReadsTheSame) {
    // Whitespace, members in another order, unknown members and escapes of every kind.
    const GameProgress progress = Parse(R"( {
        "other" : [1, -2.5e3, 0, {"x": [true, false, null, "\""]}],
        "m_worldProgressions" : [ { "m_levelIDs" : [ "l\u00e9\n", "\ud83d\ude00" ] , "m_worldID" : "w\/1" } ]
    } )");
    // The unknown member is not written back. Escapes are resolved on reading, with the surrogate
    // pair becoming one emoji; writing escapes the newline again but leaves é, the emoji and the
    // slash as they are.
    EXPECT_EQ(Text(progress), R"({"m_worldProgressions":[{"m_worldID":"w/1","m_levelIDs":["lé\n","😀"]}]})");
}

TEST(GameProgressTest, MissingOrNullMembersReadAsEmpty) {
    EXPECT_TRUE(Parse("{}").WorldProgressions().empty());
    EXPECT_TRUE(Parse(R"({"m_worldProgressions":null})").WorldProgressions().empty());
    // An entry without m_levelIDs is still a world, one with no levels, and the unknown member
    // after the list does not disturb it.
    const GameProgress progress = Parse(R"({"m_worldProgressions":[{"m_worldID":"w"}],"extra":1})");
    ASSERT_EQ(progress.WorldProgressions().size(), 1u);
    EXPECT_TRUE(progress.WorldProgressions()[0].LevelIDs().empty());
}

TEST(GameProgressTest, TextOfAnotherShapeFailsNamingWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message names the part at fault and the kind of value found there. In the last case one
    // wrong element after a good one fails the whole text.
    const Case cases[] = {
        {"[]", "the game progress must be a JSON object, not array"},
        {R"({"m_worldProgressions":{}})", "'m_worldProgressions' must be an array, not object"},
        {R"({"m_worldProgressions":[3]})", "a world progress must be a JSON object, not number"},
        {R"({"m_worldProgressions":[{"m_worldID":7}]})", "'m_worldID' must be a string, not number"},
        {R"({"m_worldProgressions":[{"m_worldID":"w","m_levelIDs":"l1"}]})",
         "'m_levelIDs' must be an array, not string"},
        {R"({"m_worldProgressions":[{"m_worldID":"w","m_levelIDs":["l1",false]}]})",
         "each of 'm_levelIDs' must be a string, not boolean"},
    };
    for (const Case& c : cases) {
        try {
            (void)Parse(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace quodra
