/*
 * Checks the sequencer that runs a level's missions one after another, with a pause before each
 * start. Missions two and three are replaced by components that write their calls into a journal
 * shared with the level's start and end events, so one list shows both what happened and in which
 * order. Setup resets the missions and raises the start event, NextMission schedules a start,
 * Reset cancels a pending one, and FinishedMission records the level and reports it. Time moves
 * only when a test steps frames or seconds.
 */
#include "gameplay/Missions.h"

#include "StageScene.h"
#include "analytics/AttributionManager.h"
#include "platform/sdk/AttributionClient.h"
#include "storage/Player.h"
#include "storage/PrefsScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::StageScene;
using Journal = std::vector<std::string>;

// Stands in for missions two and three on the test stage: writes down what it is asked.
class JournalMission : public IMission {
public:
    // The journal is held by reference, so both missions and the scene's event handlers append to
    // the same list; it has to outlive the calls made on the mission.
    JournalMission(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
    void StartMission(const GameInfo& game) override { m_journal.push_back(m_name + ".Start " + game.Level()->ID()); }
    void Reset() override { m_journal.push_back(m_name + ".Reset"); }

private:
    std::string m_name;
    Journal& m_journal;
};

// The stage with missions two and three and the jigsaw board, the scene's end bindings,
// and the camera on the stage's place.
struct SequencerScene : StageScene {
    Journal journal;
    Ref<GameObject> board;
    int starts = 0;
    int ends = 0;

    // With withThree false, m_missionThree is left unassigned, which gives the stage without that
    // mission.
    explicit SequencerScene(bool withThree = true) {
        GameObject& stage = missions->GetGameObject();
        missions->m_missionTwo = GameObject::Create("MissionTwo", &stage.GetTransform())
                                     ->AddComponent<JournalMission>("two", journal);
        if (withThree)
            missions->m_missionThree = GameObject::Create("MissionThree", &stage.GetTransform())
                                           ->AddComponent<JournalMission>("three", journal);
        GameObject* puzzle = GameObject::Create("PuzzleCreator", &stage.GetTransform());
        missions->m_puzzleCreator = puzzle;
        missions->m_background =
            GameObject::Create("background", &stage.GetTransform())->AddComponent<SpriteRenderer>();
        board = puzzle;
        // Mission one's end is passed on as NextMission(1), which leads to mission two. The
        // journal missions never report an end, so tests call NextMission themselves for the later
        // steps.
        mission->OnEndMission.Subscribe(missions.Get(), [this] { missions->NextMission(1); });
        missions->OnStartLevel.Subscribe([this] { journal.push_back("startLevel"); ++starts; });
        missions->OnEndMission.Subscribe([this] { journal.push_back("endMission"); ++ends; });
        camera->GetTransform().SetPosition(Missions::kStagePosition);
    }
    // Mission one writes nothing to the journal, so whether it runs is read from its front object.
    bool MissionOneRunning() const { return front->ActiveSelf(); }
};

TEST(MissionsTest, SetupPlacesTheStageResetsTheMissionsAndStartsMissionOneAfterThePause) {
    SequencerScene s;
    const GameInfo game = s.content.Game("farm", "cow", 2);
    // The board is shown beforehand so that the check after the pause proves that starting mission
    // one hides it.
    s.board->SetActive(true);
    s.missions->Setup(game);
    EXPECT_EQ(s.missions->GetTransform().Position(), Missions::kStagePosition);
    EXPECT_EQ(s.missions->TintColor(), testing::kTint);
    EXPECT_FLOAT_EQ(s.missions->Transparency(), 0.25f);
    EXPECT_EQ(s.missions->m_background->GetSprite(), game.WorldContent().EnvironmentBackground());
    // The order counts: both resets come before the start event, so a listener to that event finds
    // the missions already reset.
    EXPECT_EQ(s.journal, (Journal{"two.Reset", "three.Reset", "startLevel"}));
    EXPECT_FALSE(s.MissionOneRunning());

    // This stops one frame short of the 0.2 s pause, and the two frames after it go past the end.
    // The spare frame keeps rounding in the summed frame times from deciding the result.
    s.Seconds(0.2 - 1.0 / 60.0);
    EXPECT_FALSE(s.MissionOneRunning());
    s.Frame(2);
    EXPECT_TRUE(s.MissionOneRunning());
    EXPECT_FALSE(s.board->ActiveSelf());
    EXPECT_EQ(s.outline->GetSprite(), game.LevelContent().DottedImage());
    EXPECT_EQ(s.mission->TintColor(), testing::kTint);
}

// NextMission(n) starts mission n + 1 after the pause, never in the call itself.
struct NextCase {
    int ended;
    float pause;
    Journal started;  // what the start writes
    bool boardBefore;
    bool boardAfter;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to name the parameter in
// its output, where it would otherwise dump the bytes of the struct.
void PrintTo(const NextCase& c, std::ostream* os) { *os << "after " << c.ended << ", pause " << c.pause; }

class MissionsNextTest : public ::testing::TestWithParam<NextCase> {};

TEST_P(MissionsNextTest, StartsTheNextMissionAfterThePause) {
    const NextCase& c = GetParam();
    SequencerScene s;
    s.missions->m_timeBeforeNextMission = c.pause;
    s.missions->Setup(s.content.Game("farm", "cow", 2));
    // One second lets the start scheduled by Setup run out. The reset then stops mission one and
    // the journal is emptied, so whatever is seen afterwards comes from NextMission.
    s.Seconds(1.0);
    s.mission->Reset();
    s.board->SetActive(c.boardBefore);
    s.journal.clear();

    s.missions->NextMission(c.ended);
    EXPECT_TRUE(s.journal.empty());
    EXPECT_FALSE(s.MissionOneRunning());
    EXPECT_TRUE(s.missions->IsMissionStartPending());
    // Number of frames that must pass with nothing started: 0.2 s gives 12 - 1 = 11 and 0.5 s
    // gives 30 - 1 = 29. Adding 0.5 rounds to the nearest frame before the cast drops the
    // fraction. A pause of zero gives -1 and skips the step, but even then the start waits for a
    // later frame.
    const int framesBefore = static_cast<int>(c.pause * 60.0f + 0.5f) - 1;
    if (framesBefore > 0) {
        s.Frame(framesBefore);
        EXPECT_TRUE(s.journal.empty());
    }
    s.Frame(2);
    EXPECT_EQ(s.journal, c.started);
    EXPECT_EQ(s.board->ActiveSelf(), c.boardAfter);
    EXPECT_FALSE(s.missions->IsMissionStartPending());
    // An empty expected journal means mission one, the only mission that does not write there.
    const bool startsMissionOne = c.started.empty();
    EXPECT_EQ(s.MissionOneRunning(), startsMissionOne);
}

// Both 0 and the out-of-range 5 lead to mission one, but only 0 hides the board. 2 shows it, and 1
// leaves it as it was, tried once shown and once hidden.
INSTANTIATE_TEST_SUITE_P(Order, MissionsNextTest,
                         ::testing::Values(NextCase{1, 0.2f, {"two.Start cow"}, true, true},  // board untouched
                                           NextCase{2, 0.2f, {"three.Start cow"}, false, true},
                                           NextCase{1, 0.0f, {"two.Start cow"}, false, false},
                                           NextCase{2, 0.5f, {"three.Start cow"}, false, true},
                                           NextCase{0, 0.2f, {}, true, false},   // mission one, board hidden
                                           NextCase{5, 0.2f, {}, true, true}));  // mission one, board left as is

// Showing the board is the sequencer's own step and does not depend on mission three being there.
TEST(MissionsTest, WithoutMissionThreeTheThirdStartOnlyShowsTheBoard) {
    SequencerScene s(false);
    s.missions->Setup(s.content.Game("farm", "cow", 2));
    s.Seconds(0.5);
    s.journal.clear();
    s.missions->NextMission(2);
    s.Seconds(0.3);
    EXPECT_TRUE(s.board->ActiveSelf());
    EXPECT_TRUE(s.journal.empty());
}

TEST(MissionsTest, MissionOnesEndStartsMissionTwoAfterThePauseWhileItsDotsStillShow) {
    SequencerScene s;
    s.missions->Setup(s.content.Game("farm", "cow", 1));
    // Waits out the start pause and the reveal with 0.1 s to spare. Two taps end the mission here,
    // and the first press has to run its time before the second tap.
    s.Seconds(0.2 + MissionOne::kRevealTime + 0.1);
    s.TapChip();
    s.Seconds(MissionOne::kPressTime + 0.05);
    s.journal.clear();
    s.TapChip();
    s.Seconds(MissionOne::kPressTime);
    ASSERT_EQ(s.endEvents, 1);
    // Counted from the end event, about 0.15 s is still inside the 0.2 s pause, and the further
    // 0.1 s goes past it.
    s.Seconds(0.15);
    EXPECT_TRUE(s.journal.empty());  // the pause has not run out yet
    s.Seconds(0.1);
    EXPECT_EQ(s.journal, (Journal{"two.Start cow"}));
    EXPECT_EQ(s.DotsShown().size(), 2u);  // mission one's clean-up comes later
    s.Seconds(1.0);
    EXPECT_TRUE(s.DotsShown().empty());
    EXPECT_FALSE(s.MissionOneRunning());
}

TEST(MissionsTest, ResetCancelsAMissionStartStillWaitingForItsPause) {
    SequencerScene s;
    s.missions->Setup(s.content.Game("farm", "cow", 2));
    s.Seconds(1.0);
    s.journal.clear();
    s.missions->NextMission(1);
    // One frame gets the wait under way, so Reset has to stop a pause that is already running.
    s.Frame();
    s.missions->Reset();
    EXPECT_FALSE(s.missions->IsMissionStartPending());
    s.Seconds(1.0);
    EXPECT_EQ(s.journal, (Journal{"two.Reset", "three.Reset"}));
    EXPECT_FALSE(s.MissionOneRunning());

    // The level's own start is cancelled the same way when it is left at once.
    s.missions->Setup(s.content.Game("farm", "pig", 2));
    s.missions->Reset();
    s.Seconds(1.0);
    EXPECT_FALSE(s.MissionOneRunning());
}

TEST(MissionsTest, ReplayRaisesTheStartEventAgainAndReplaysMissionOne) {
    SequencerScene s;
    s.missions->Setup(s.content.Game("farm", "cow", 2));
    s.Seconds(1.0);
    s.TapChip();
    s.Seconds(0.5);
    ASSERT_EQ(s.mission->ButtonPressedAmount(), 1);
    s.missions->Reset();
    // Reset alone does not bring the level back. StartLevel raises the start event, the second
    // after the one from Setup, and mission one follows after the pause with its count of presses
    // at 0.
    s.missions->StartLevel();
    EXPECT_EQ(s.starts, 2);
    s.Seconds(0.3);
    EXPECT_TRUE(s.MissionOneRunning());
    EXPECT_EQ(s.mission->ButtonPressedAmount(), 0);
}

class MissionsFinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_client.SetListener([this](const AttributionEvent& e) { m_events.push_back(e); });
        // The test client is put in place before Startup. The manager is given only its address,
        // so TearDown takes it out again while m_client still exists; the fixture's members are
        // destroyed after TearDown.
        AttributionManager::UseClientForTests(&m_client);
        AttributionManager::Startup("", "");
    }
    void TearDown() override { AttributionManager::UseClientForTests(nullptr); }

    testing::PrefsScope m_prefs;
    AttributionClient m_client{AttributionClientSettings{}};
    std::vector<AttributionEvent> m_events;
};

TEST_F(MissionsFinishTest, RecordsTheLevelEndsOnboardingRaisesTheEndAndSendsTheEventEachTime) {
    SequencerScene s;
    s.missions->Setup(s.content.Game("farm", "cow", 2));
    s.Seconds(1.0);
    s.board->SetActive(true);
    // The test needs a player who has not finished onboarding, or the check after FinishedMission
    // would prove nothing.
    ASSERT_FALSE(Player::FinishedOnBoarding());

    s.missions->FinishedMission();
    EXPECT_TRUE(Player::HasCompletedLevel("farm", "cow"));
    EXPECT_TRUE(Player::FinishedOnBoarding());
    EXPECT_FALSE(s.board->ActiveSelf());
    EXPECT_EQ(s.ends, 1);
    ASSERT_EQ(m_events.size(), 1u);
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // The parameters are compared as an ordered list, so gameplay, world and level have to be sent
    // in just this order.
    EXPECT_EQ(m_events[0].callbackParameters, (Parameters{{"gameplay", "main"}, {"world", "farm"}, {"level", "cow"}}));

    // Completed before: nothing new recorded, but the end and the event again.
    s.missions->FinishedMission();
    EXPECT_EQ(s.ends, 2);
    EXPECT_EQ(m_events.size(), 2u);
    EXPECT_TRUE(Player::FinishedOnBoarding());
}

}  // namespace
}  // namespace quodra
