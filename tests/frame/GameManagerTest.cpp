/*
 * Covers the start of the game and two ways of switching states. On the first frame the game
 * manager sets the target frame rate and, if there is a state manager, moves it to menu. It also
 * listens for state changes and has to stop when destroyed, as the state manager can live longer.
 * The last test covers a separate state machine that calls Enter, Update and Exit on the state
 * objects passed to it.
 */
#include "frame/FSMBehaviour.h"
#include "frame/GameManager.h"
#include "frame/StateManager.h"
#include "platform/core/Application.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace quodra {
namespace {

class RecordingGameManager : public GameManager {
public:
    // Shows whether the manager hears the very change it makes in Start, which requires it to be
    // subscribed before that change.
    std::vector<std::string> states;
    void OnStateChanged(const std::string& id) override { states.push_back(id); }
};

TEST(GameManagerTest, StartSetsTheFrameRateAndEntersMenu) {
    testing::TestRuntime runtime;
    GameObject::Create("States")->AddComponent<StateManager>();
    RecordingGameManager* game = GameObject::Create("Game")->AddComponent<RecordingGameManager>();
    EXPECT_EQ(StateManager::Instance()->CurrentState(), std::nullopt);  // nothing before Start
    runtime.Step();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_EQ(StateManager::Instance()->CurrentState(), "menu");
    EXPECT_EQ(game->states, std::vector<std::string>{"menu"});  // its own handler saw it
}

TEST(GameManagerTest, ConfiguredFrameRateIsUsed) {
    testing::TestRuntime runtime;
    // Set after AddComponent but before the first step, which is early enough because the rate is
    // applied in Start.
    GameObject::Create("Game")->AddComponent<GameManager>()->m_targetFramerate = 30;
    runtime.Step();
    EXPECT_EQ(Application::TargetFrameRate(), 30);
}

TEST(GameManagerTest, WithoutAStateManagerOnlyTheFrameRateIsSet) {
    testing::TestRuntime runtime;
    LogCapture log;
    GameObject::Create("Game")->AddComponent<GameManager>();
    runtime.Step();
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    // A scene without a state manager is a valid setup, so not even a warning is expected.
    EXPECT_TRUE(log.Entries().empty());
}

TEST(GameManagerTest, InstanceIsNullWhenTheServiceIsOnlyABaseGameManager) {
    testing::TestRuntime runtime;
    BaseGameManager* base = GameObject::Create("Base")->AddComponent<BaseGameManager>();
    // The base class finds the registered object, while the derived accessor gives null because
    // that object is not a GameManager.
    EXPECT_EQ(BaseGameManager::Instance(), base);
    EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST(GameManagerTest, DestroyedGameManagerIsNotCalledByALongerLivedStateManager) {
    testing::TestRuntime runtime;
    // The state manager sits on its own object, so destroying the game object leaves it alive.
    StateManager* states = GameObject::Create("States")->AddComponent<StateManager>();
    GameObject* game = GameObject::Create("Game");
    game->AddComponent<RecordingGameManager>();
    runtime.Step();
    DestroyImmediate(game);
    runtime.Step();  // frees the destroyed object's memory
    states->ChangeState("game");  // would call into freed memory if still subscribed
    EXPECT_EQ(states->CurrentState(), "game");
}

// Several states write into one list, which shows the order of calls across them. The list is
// borrowed and must outlive the states.
struct RecordingState : IState {
    std::string name;
    std::vector<std::string>* calls;
    RecordingState(std::string n, std::vector<std::string>* c) : name(std::move(n)), calls(c) {}
    void Enter() override { calls->push_back(name + ".Enter"); }
    void Update() override { calls->push_back(name + ".Update"); }
    void Exit() override { calls->push_back(name + ".Exit"); }
};

TEST(FSMBehaviourTest, ExitsTheOldStateEntersTheNewAndUpdatesTheCurrentEachFrame) {
    testing::TestRuntime runtime;
    std::vector<std::string> calls;
    RecordingState a("A", &calls), b("B", &calls);
    FSMBehaviour* fsm = GameObject::Create("FSM")->AddComponent<FSMBehaviour>();
    runtime.Step();  // no current state: nothing to update
    fsm->ChangeState(&a);
    runtime.Step();
    fsm->ChangeState(&b);
    runtime.Step(2);
    // A gets one Update before the switch, and its Exit comes before B's Enter. Step(2) then
    // updates B twice and A no more.
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Enter", "A.Update", "A.Exit", "B.Enter", "B.Update", "B.Update"}));
}

}  // namespace
}  // namespace quodra
