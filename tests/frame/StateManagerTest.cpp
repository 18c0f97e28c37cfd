/*
 * Checks how StateManager moves between the ids listed in StateIds.json and what its subscribers
 * observe. The fixture writes the list, Make adds the manager and a recording subscriber, and the
 * tests drive ChangeState and RollbackState, then compare the stored states with the recorded
 * events. An accepted change stores the new state before raising OnStateChanged; a refused one
 * logs an error and raises nothing. The last test runs over an empty directory, so its manager has
 * no list to accept ids from.
 */
#include "frame/StateManager.h"

#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

class StateManagerTest : public ::testing::Test {
protected:
    // Members are initialized before this body runs, so the runtime already has the path when the
    // file is written. The list must be in place before Make adds the manager.
    StateManagerTest() {
        dir.Write("StateIds.json", R"({"Ids": ["menu", "game", "success", "failed", "levelSelection"]})");
    }

    StateManager& Make() {
        states = GameObject::Create("States")->AddComponent<StateManager>();
        // The handler reads the manager through the states member, assigned just above, while the
        // event is still being raised. seenCurrent therefore shows whether the new state was
        // stored before subscribers were told.
        states->OnStateChanged.Subscribe([this](const std::string& id) {
            raised.push_back(id);
            seenCurrent.push_back(states->CurrentState().value_or("<null>"));
        });
        return *states;
    }

    // Declared ahead of runtime, whose initializer calls dir.Path(); destruction runs in reverse,
    // so the directory outlives the runtime.
    testing::TempDir dir;
    testing::TestRuntime runtime{dir.Path()};
    StateManager* states = nullptr;
    std::vector<std::string> raised;
    std::vector<std::string> seenCurrent;
};

TEST_F(StateManagerTest, StartsWithNoStateAndSubscribersSeeTheNewState) {
    StateManager& s = Make();
    EXPECT_EQ(s.CurrentState(), std::nullopt);
    EXPECT_EQ(s.PreviousState(), std::nullopt);
    s.ChangeState("menu");
    EXPECT_EQ(s.CurrentState(), "menu");
    EXPECT_EQ(s.PreviousState(), std::nullopt);
    EXPECT_EQ(raised, std::vector<std::string>{"menu"});
    EXPECT_EQ(seenCurrent, std::vector<std::string>{"menu"});
}

TEST_F(StateManagerTest, RollbacksAlternateBetweenTheTwoMostRecentStates) {
    StateManager& s = Make();
    s.ChangeState("menu");
    s.ChangeState("game");
    // A rollback swaps the pair: game with previous menu becomes menu with previous game, so a
    // second one returns to game instead of going further back.
    s.RollbackState();
    EXPECT_EQ(s.CurrentState(), "menu");
    EXPECT_EQ(s.PreviousState(), "game");
    s.RollbackState();
    EXPECT_EQ(s.CurrentState(), "game");
    EXPECT_EQ(s.PreviousState(), "menu");
    EXPECT_EQ(raised, (std::vector<std::string>{"menu", "game", "menu", "game"}));
}

TEST_F(StateManagerTest, EnteringTheCurrentStateAgainRaisesAgain) {
    StateManager& s = Make();
    s.ChangeState("menu");
    s.ChangeState("menu");
    EXPECT_EQ(s.CurrentState(), "menu");
    EXPECT_EQ(s.PreviousState(), "menu");
    EXPECT_EQ(raised, (std::vector<std::string>{"menu", "menu"}));
}

TEST_F(StateManagerTest, UnknownIdsChangeNothingAndLogTheId) {
    StateManager& s = Make();
    s.ChangeState("menu");
    s.ChangeState("game");
    struct Case {
        std::optional<std::string> id;
        std::string message;
    };
    const Case cases[] = {
        {"Menu", "[StateManager] Unknown State Id : Menu"},
        {"settings", "[StateManager] Unknown State Id : settings"},
        {"", "[StateManager] Unknown State Id : "},
        {std::nullopt, "[StateManager] Unknown State Id : "},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so the comparison sees one entry for one refused change.
        LogCapture log;
        s.ChangeState(c.id);
        EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, c.message}}));
        EXPECT_EQ(s.CurrentState(), "game");
        EXPECT_EQ(s.PreviousState(), "menu");
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"menu", "game"}));
}

TEST_F(StateManagerTest, RollbackBeforeAnyChangeIsTheUnknownIdError) {
    StateManager& s = Make();
    LogCapture log;
    // The previous state is still null here, so the message is the one ChangeState gives for a
    // null id.
    s.RollbackState();
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "[StateManager] Unknown State Id : "}}));
    EXPECT_EQ(s.CurrentState(), std::nullopt);
    EXPECT_TRUE(raised.empty());
}

TEST(StateManagerWithoutList, LogsWhenCreatedAndRefusesEveryChange) {
    testing::TempDir empty;
    testing::TestRuntime runtime(empty.Path());
    LogCapture log;
    StateManager* s = GameObject::Create("States")->AddComponent<StateManager>();
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Error, "StateIds file not found in Resources"}}));
    int raised = 0;
    s->OnStateChanged.Subscribe([&](const std::string&) { ++raised; });
    // Drops the creation error, so the count below covers the refused change alone.
    log.Clear();
    s->ChangeState("menu");
    EXPECT_EQ(s->CurrentState(), std::nullopt);
    EXPECT_EQ(raised, 0);
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Error)[0].find("menu"), std::string::npos);
}

}  // namespace
}  // namespace quodra
