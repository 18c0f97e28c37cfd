/*
 * Tests the player's state kept in preferences: completed levels as one JSON record, the
 * onboarding mark and the user ID. Each test puts its own store in place with a PrefsScope, calls
 * Player, and looks at the result through Player itself, PlayerPrefs or, with Kind::File, the
 * value on disk. Queries must follow the stored text, so some tests change that text directly
 * between calls. Text that cannot be loaded is logged and copied to a second key, and the next
 * completion puts a fresh record in its place.
 */
#include "storage/Player.h"

#include "platform/core/Log.h"
#include "storage/PrefsScope.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::PrefsScope;

constexpr const char* kProgressKey = "player.game.progress";
constexpr const char* kUnreadableKey = "player.game.progress.unreadable";

PreferenceStore::Value Text(const std::string& text) { return PreferenceStore::Value(text); }

TEST(PlayerTest, WithNothingStoredNoLevelIsCompleteAndTheFirstCompletionIsStoredAtOnce) {
    PrefsScope prefs(PrefsScope::Kind::File);
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
    EXPECT_FALSE(Player::HasCompletedLevel("", ""));
    EXPECT_FALSE(PlayerPrefs::HasKey(kProgressKey));  // asking wrote nothing

    Player::MarkLevelAsComplete("w1", "l1");
    // The test asks for no save between the mark and this look at the disk: MarkLevelAsComplete
    // must see to it itself.
    EXPECT_EQ(prefs.OnDisk(kProgressKey), Text(R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}]})"));
    EXPECT_TRUE(Player::HasCompletedLevel("w1", "l1"));
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l2"));
}

TEST(PlayerTest, CompletionsAreStoredOnceEachAndNewWorldsAreAppended) {
    PrefsScope prefs;
    Player::MarkLevelAsComplete("w1", "l1");
    Player::MarkLevelAsComplete("w1", "l2");
    Player::MarkLevelAsComplete("w1", "l1");
    EXPECT_EQ(PlayerPrefs::GetString(kProgressKey),
              R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1","l2"]}]})");
    Player::MarkLevelAsComplete("w2", "l1");
    EXPECT_EQ(PlayerPrefs::GetString(kProgressKey),
              R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1","l2"]},)"
              R"({"m_worldID":"w2","m_levelIDs":["l1"]}]})");
    EXPECT_TRUE(Player::HasCompletedLevel("w2", "l1"));
    EXPECT_FALSE(Player::HasCompletedLevel("w2", "l2"));
}

TEST(PlayerTest, OnboardingIsOffUntilMarkedAndTheMarkIsOnDisk) {
    PrefsScope prefs(PrefsScope::Kind::File);
    EXPECT_FALSE(Player::FinishedOnBoarding());
    Player::MarkOnBoardingFinished();
    EXPECT_TRUE(Player::FinishedOnBoarding());
    EXPECT_EQ(prefs.OnDisk("player.game.onboarding"), PreferenceStore::Value(1));
}

TEST(PlayerTest, UserIdIsMadeOnceAsALowerCaseVersionFourIdAndKept) {
    PrefsScope prefs(PrefsScope::Kind::File);
    const std::string id = Player::UserID();
    // Version 4 shows in the 4 that opens the third group, and the variant in the 8, 9, a or b
    // that opens the fourth.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(prefs.OnDisk("player.global.uid"), Text(id));
    EXPECT_EQ(Player::UserID(), id);

    PlayerPrefs::SetString("player.global.uid", "");  // empty counts as none
    const std::string replaced = Player::UserID();
    EXPECT_EQ(replaced.size(), 36u);
    EXPECT_NE(replaced, id);

    // A stored text that is not empty is returned as it stands, even when it does not have the
    // form of a generated ID.
    PlayerPrefs::SetString("player.global.uid", "kept-from-an-older-build");
    EXPECT_EQ(Player::UserID(), "kept-from-an-older-build");
}

TEST(PlayerTest, QueriesAnswerAsTheStoredRecordHoweverItsTextIsWritten) {
    PrefsScope prefs;
    const char* texts[] = {
        (R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1","l2"]},)"
         R"({"m_worldID":"w2","m_levelIDs":["l1"]}]})"),
        R"({"m_worldProgressions":[{"m_levelIDs":["l1"],"m_worldID":"w1"}]})",                        // members swapped
        R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]},{"m_worldID":"w1","m_levelIDs":["l2"]}]})",
        R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"],"m_levelIDs":["l2"]}]})",  // last one counts
        R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1"]}],"m_worldProgressions":[]})",
        R"({"m_worldProgressions":[{"m_worldID":"w2","m_worldID":"w1","m_levelIDs":["l2"]}]})",
        R"({"m_worldProgressions":[{"m_worldID":null,"m_levelIDs":["l1"]},{"m_levelIDs":null,"m_worldID":"w1"}]})",
        R"({"m_worldProgressions":null})",
        "{}",
    };
    // The empty world ID meets the text whose m_worldID is null; w3 is in none of the texts.
    const std::pair<const char*, const char*> queries[] = {
        {"w1", "l1"}, {"w1", "l2"}, {"w2", "l1"}, {"", "l1"}, {"w3", "l1"}};
    for (const char* text : texts) {
        // Written straight into the store, as another writer would: the next query sees it.
        PlayerPrefs::SetString(kProgressKey, text);
        // The expected answers come from a record parsed from the same text, so Player and
        // GameProgress must agree even on repeated, swapped and null members.
        GameProgress built;
        FromJson(std::string_view(text), built);
        for (const auto& [world, level] : queries)
            EXPECT_EQ(Player::HasCompletedLevel(world, level), built.HasCompletedLevel(world, level))
                << text << " " << world << "/" << level;
    }
    PlayerPrefs::DeleteKey(kProgressKey);
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
    // A new store installed in place of the old one is read afresh too.
    Player::MarkLevelAsComplete("w1", "l1");
    // The first scope is still alive, so this store takes over while w1/l1 is complete in the old
    // one; an answer remembered from there would be true.
    PrefsScope other;
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
}

// Stored progress that cannot be a real record: its text is kept aside, every query
// says so, and the next completion starts a fresh record.
struct UnreadableProgress {
    const char* name;
    std::string text;
    std::string error;  // after "[PL] Game Progress loading failed:\n"
};

// googletest calls this to show a parameter, which keeps the output to the case's name instead of
// the object's bytes.
void PrintTo(const UnreadableProgress& progress, std::ostream* out) { *out << progress.name; }

// Broken off just after the l1 string, so l1 can be seen in the text but must not be answered as
// complete.
std::string Truncated() { return R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1")"; }

// A well-formed record of w1 with l1 among more levels than any game has: parsed, it
// would answer that l1 is complete.
std::string Oversized() {
    std::string text = R"({"m_worldProgressions":[{"m_worldID":"w1","m_levelIDs":["l1")";
    // Levels are added until the text is over the limit; the closing brackets then make it valid
    // JSON, so that its size is the one reason to refuse it.
    for (int i = 0; text.size() <= GameProgress::kMaxTextBytes; ++i) text += ",\"level-" + std::to_string(i) + "\"";
    return text + "]}]}";
}

std::string TooLong(const std::string& text) {
    return "the game progress is " + std::to_string(text.size()) + " bytes of text, more than " +
           std::to_string(GameProgress::kMaxTextBytes);
}

class UnreadableProgressTest : public ::testing::TestWithParam<UnreadableProgress> {};

TEST_P(UnreadableProgressTest, IsKeptAsideLoggedAtEveryQueryAndReplacedByTheNextCompletion) {
    const UnreadableProgress& stored = GetParam();
    PrefsScope prefs(PrefsScope::Kind::File);
    PlayerPrefs::SetString(kProgressKey, stored.text);
    LogCapture log;

    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
    const std::vector<std::string> errors{"[PL] Game Progress loading failed:\n" + stored.error};
    EXPECT_EQ(log.Messages(LogLevel::Error), errors);
    EXPECT_EQ(prefs.OnDisk(kUnreadableKey), Text(stored.text));
    // Emptied so that the next comparison sees just the second query's line: the error is logged
    // again, not once per text.
    log.Clear();
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l2"));
    EXPECT_EQ(log.Messages(LogLevel::Error), errors);

    log.Clear();
    Player::MarkLevelAsComplete("w2", "l5");
    EXPECT_EQ(log.Messages(LogLevel::Error), errors);  // the completion met the same text
    EXPECT_EQ(prefs.OnDisk(kProgressKey), Text(R"({"m_worldProgressions":[{"m_worldID":"w2","m_levelIDs":["l5"]}]})"));
    EXPECT_EQ(prefs.OnDisk(kUnreadableKey), Text(stored.text));  // the old text survives the new record
    EXPECT_TRUE(Player::HasCompletedLevel("w2", "l5"));
    // Nothing is rescued from the unreadable text, even where l1 of w1 stood in it.
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
}

// Both oversized texts expect the size message. Parsed first, the valid one would give no error
// and the 3 << 20 brackets would give an unexpected end, so the size has to be checked before
// parsing. The lambda makes each case's name the suffix of its test name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnreadableProgressTest,
    ::testing::Values(
        UnreadableProgress{"Truncated", Truncated(),
                           "invalid JSON at offset " + std::to_string(Truncated().size()) + ": unexpected end of text"},
        UnreadableProgress{"WorldsNotAList", R"({"m_worldProgressions":"w3"})",
                           "'m_worldProgressions' must be an array, not string"},
        UnreadableProgress{"OversizedRecord", Oversized(), TooLong(Oversized())},
        UnreadableProgress{"OversizedGarbage", std::string(3 << 20, '['), TooLong(std::string(3 << 20, '['))}),
    [](const ::testing::TestParamInfo<UnreadableProgress>& info) { return std::string(info.param.name); });

TEST(PlayerTest, ALaterUnreadableTextReplacesTheEarlierCopy) {
    PrefsScope prefs(PrefsScope::Kind::File);
    PlayerPrefs::SetString(kProgressKey, Truncated());
    EXPECT_FALSE(Player::HasCompletedLevel("w1", "l1"));
    // Leaves a good record under the progress key and the truncated text in the copy, so both are
    // there to be replaced.
    Player::MarkLevelAsComplete("w2", "l5");

    PlayerPrefs::SetString(kProgressKey, R"({"m_worldProgressions":"w3"})");
    LogCapture log;
    EXPECT_FALSE(Player::HasCompletedLevel("w2", "l5"));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{
                  "[PL] Game Progress loading failed:\n'm_worldProgressions' must be an array, not string"});
    // There is room for one copy: the truncated text is gone.
    EXPECT_EQ(prefs.OnDisk(kUnreadableKey), Text(R"({"m_worldProgressions":"w3"})"));
}

}  // namespace
}  // namespace quodra
