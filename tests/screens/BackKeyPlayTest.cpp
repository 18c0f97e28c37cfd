// The back key on the real scenes, pressed through the input system as the host passes
// Escape on: one screen back from the game, the level grid, the settings and the parental
// gate, and nothing at all on the home screen or in a child's first level.
#include "SelfPlay.h"
#include "frame/UIManager.h"
#include "platform/app/SystemClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "screens/AgeGateView.h"
#include "screens/GameView.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/SettingsView.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"
#include "storage/Player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quodra {
// Named: the suite's files are compiled together.
namespace back_key {
namespace {

using namespace std::chrono_literals;
using testing::RunUntil;

// Midsummer 2031: a grown-up's year of birth gets through the gate.
const SystemClock::TimePoint kNow = std::chrono::sys_days{std::chrono::year{2031} / 6 / 15} + 12h;

using testing::CurrentView;

using testing::Showing;

struct BackKeyGame : testing::ScreenFixture {
    explicit BackKeyGame(bool onboarded) {
        SystemClock::SetNowForTests(kNow);
        if (onboarded) Player::MarkOnBoardingFinished();
        testing::PreparePointerPath(runtime);
        ready = startup.Loaded() && testing::RunUntilWithin(runtime, [] { return Showing(HomeView::kViewId); }, 30);
        Seconds(1.0);
    }
    ~BackKeyGame() { SystemClock::SetNowForTests(std::nullopt); }

    void PressBack() {
        Input().BackKey();
        Frames(1);
    }
    // Waits for the screen to be open and its opening done.
    bool Await(const char* id) {
        const bool shown = RunUntil(runtime, [id] { return Showing(id); }, 60 * 30);
        Seconds(1.0);
        return shown;
    }
    GameObject& Child(const char* name) { return CurrentView()->GetTransform().Find(name)->GetGameObject(); }
    void OpenCentredWorld() {
        auto* strip = dynamic_cast<HomeView*>(CurrentView())->m_scrollView.Get();
        for (WorldCell* card : strip->GetGameObject().GetComponentsInChildren<WorldCell>())
            if (card->Index() == strip->SelectedIndex()) TapButton(card->GetGameObject());
    }
    AgeGateView& Gate() { return *dynamic_cast<AgeGateView*>(UIManager::Instance()->GetView(AgeGateView::kViewId)); }

    bool ready = false;
};

TEST(BackKeyPlayTest, GoesBackOneScreenAtATimeAndNeverLeavesTheHomeScreen) {
    BackKeyGame game(true);
    ASSERT_TRUE(game.ready);
    // Home: the key does nothing, however often.
    for (int i = 0; i < 3; ++i) game.PressBack();
    game.Seconds(1.0);
    EXPECT_TRUE(Showing(HomeView::kViewId));
    EXPECT_FALSE(game.runtime->QuitRequested());

    // Game -> level grid -> home.
    game.OpenCentredWorld();
    ASSERT_TRUE(game.Await(LevelSelectionView::kViewId));
    auto* grid = dynamic_cast<LevelSelectionView*>(CurrentView());
    game.TapButton(grid->Cells()[0]->GetGameObject());
    ASSERT_TRUE(game.Await(GameView::kViewId));
    ASSERT_TRUE(testing::Game()->returnButton->ActiveInHierarchy());
    game.PressBack();
    ASSERT_TRUE(game.Await(LevelSelectionView::kViewId));
    game.PressBack();
    ASSERT_TRUE(game.Await(HomeView::kViewId));
    game.PressBack();
    game.Seconds(1.0);
    EXPECT_TRUE(Showing(HomeView::kViewId));
}

TEST(BackKeyPlayTest, ClosesTheGateUnansweredAndLeavesTheSettingsForHome) {
    BackKeyGame game(true);
    ASSERT_TRUE(game.ready);
    std::vector<bool> answers;
    const EventToken token = AgeGateView::OnAccessVerified.Subscribe(
        [&answers](const AccessRequest&, bool granted) { answers.push_back(granted); });
    GameObject& parents = game.Child("ParentsButton");

    game.TapButton(parents);
    game.Seconds(0.7);
    ASSERT_TRUE(game.Gate().IsOpened());
    game.PressBack();
    game.Seconds(1.0);
    EXPECT_FALSE(game.Gate().IsOpened());
    EXPECT_TRUE(Showing(HomeView::kViewId)) << "the gate was over the home screen";
    EXPECT_TRUE(answers.empty()) << "closed before an answer, the gate gives none";

    game.TapButton(parents);
    game.Seconds(0.7);
    for (char digit : std::string("1985"))
        game.TapButton(game.Gate().m_keypad->GetTransform().Find(std::string("Key") + digit)->GetGameObject());
    ASSERT_TRUE(game.Await(SettingsView::kViewId));
    game.PressBack();
    EXPECT_TRUE(game.Await(HomeView::kViewId));
    EXPECT_EQ(answers, std::vector<bool>{true});
    AgeGateView::OnAccessVerified.Unsubscribe(token);
}

// A child's first level shows no way out, and the key is none either.
TEST(BackKeyPlayTest, KeepsAChildInItsFirstLevel) {
    BackKeyGame game(false);
    ASSERT_TRUE(game.ready);
    game.OpenCentredWorld();
    ASSERT_TRUE(game.Await(LevelSelectionView::kViewId));
    game.TapButton(dynamic_cast<LevelSelectionView*>(CurrentView())->Cells()[0]->GetGameObject());
    ASSERT_TRUE(game.Await(GameView::kViewId));
    ASSERT_FALSE(testing::Game()->returnButton->ActiveInHierarchy());
    game.PressBack();
    game.Seconds(1.0);
    EXPECT_TRUE(Showing(GameView::kViewId));
}

}  // namespace
}  // namespace back_key
}  // namespace quodra
