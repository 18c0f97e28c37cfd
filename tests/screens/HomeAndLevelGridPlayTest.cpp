// The home screen and the level grid on the real scenes, played through the input system:
// the world strip, a side card brought to the middle, a world opened, the grid's tiles,
// the arrows, going home, and the contents each screen gives back.
#include "SelfPlay.h"
#include "content/DataProvider.h"
#include "content/Level.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/CarouselScroller.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "screens/AgeGateView.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"
#include "startup/MainSceneController.h"
#include "storage/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quodra {
namespace {

using testing::RunUntil;

using testing::CurrentView;

using testing::Showing;

// The picture behind the strip: the world's card washed towards white, opaque.
bool ShowsWashed(const RawImage& background, const World& world) {
    const std::shared_ptr<Texture>& shown = background.GetTexture();
    const Texture& card = *world.IconBackground()->GetTexture();
    if (!background.Enabled() || !shown || shown->Width() != card.Width() || shown->Height() != card.Height())
        return false;
    const Color c = card.GetPixel(card.Width() / 2, card.Height() / 2);
    const Color w = shown->GetPixel(card.Width() / 2, card.Height() / 2);
    const auto near = [](float a, float b) { return std::abs(a - b) < 2.5f / 255.0f; };
    return near(w.r, 1.0f - 0.35f * (1.0f - c.r)) && near(w.g, 1.0f - 0.35f * (1.0f - c.g)) && w.a == 1.0f;
}

// The game started as a child starts it: the splash, then the home screen.
struct Home : testing::ScreenFixture {
    Home() {
        testing::PreparePointerPath(runtime);
        ready = startup.Loaded() && RunUntil(runtime, [] { return Showing(HomeView::kViewId); }, 60 * 30);
        // The downloadable worlds' answer rebuilds the strip (and centres its first card):
        // here it comes from a closed port, after the retries, at a moment of wall time.
        const auto settled = [] { return !DataProvider::Instance()->RemoteWorldsPending(); };
        ready = ready && testing::RunUntilWithin(runtime, settled, 30);
        if (!ready) return;
        Seconds(1.0);  // the open animation and the strip's first scroll
        home = dynamic_cast<HomeView*>(CurrentView());
        strip = home->m_scrollView.Get();
    }

    WorldCell* Card(int index) const {
        for (WorldCell* card : strip->GetGameObject().GetComponentsInChildren<WorldCell>())
            if (card->Index() == index) return card;
        return nullptr;
    }
    void TapCard(int index) { TapButton(Card(index)->GetGameObject()); }
    LevelSelectionView* OpenFirstWorld() {
        TapCard(strip->SelectedIndex());
        if (!RunUntil(runtime, [] { return Showing(LevelSelectionView::kViewId); }, 60 * 30)) return nullptr;
        Seconds(1.0);  // the tiles pop in
        return dynamic_cast<LevelSelectionView*>(CurrentView());
    }

    bool ready = false;
    HomeView* home = nullptr;
    WorldCellCollectionView* strip = nullptr;
};

TEST(HomeScreenPlayTest, TheStripLoopsOverTheWorldsAndStartsAtTheFirst) {
    Home game;
    ASSERT_TRUE(game.ready);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    ASSERT_GE(worlds.size(), 3u);
    EXPECT_EQ(game.strip->ItemsSource().size(), worlds.size());  // no download card offline
    EXPECT_TRUE(game.strip->m_loop);
    EXPECT_EQ(game.strip->SelectedIndex(), 0);
    EXPECT_EQ(game.strip->ItemsSource()[0].ID, worlds[0]->ID());
    // The last world stands left of the first: the strip wraps round.
    WorldCell* last = game.Card(static_cast<int>(worlds.size()) - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsVisible());
    EXPECT_LT(last->CurrentPosition(), 0.5f);
    EXPECT_TRUE(ShowsWashed(*game.strip->background, *worlds[0]));
    // It covers the screen: the season's picture under it is not drawn.
    EXPECT_FALSE(FindObjectOfType<MainSceneController>()->m_background->Enabled());
}

TEST(HomeScreenPlayTest, ASideCardComesToTheMiddleAndTheCentredOneOpensItsWorld) {
    Home game;
    ASSERT_TRUE(game.ready);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    game.TapCard(1);
    EXPECT_EQ(game.strip->SelectedIndex(), 1);
    EXPECT_TRUE(ShowsWashed(*game.strip->background, *worlds[1]));
    EXPECT_TRUE(Showing(HomeView::kViewId));  // a side card only scrolls
    game.Seconds(0.2);
    EXPECT_TRUE(game.strip->m_scroller->Scrolling());
    game.Seconds(0.2);
    EXPECT_FALSE(game.strip->m_scroller->Scrolling());
    EXPECT_FLOAT_EQ(game.strip->m_scroller->Position(), 1.0f);

    const std::size_t held = DataProvider::Instance()->HeldAssets();
    LevelSelectionView* grid = game.OpenFirstWorld();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->ShownWorld());
    EXPECT_EQ(grid->ShownWorld()->first->ID(), worlds[1]->ID());
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held + 1);  // the world's content
    EXPECT_EQ(grid->Cells().size(), grid->ShownWorld()->second->Asset()->Levels().size());
}

TEST(HomeScreenPlayTest, TwoQuickTapsOnTheCentredCardOpenTheWorldOnce) {
    Home game;
    ASSERT_TRUE(game.ready);
    const std::size_t held = DataProvider::Instance()->HeldAssets();
    const Vector2 at = game.ButtonOnScreen(game.Card(0)->GetGameObject());
    game.Tap(at);
    game.Tap(at);
    ASSERT_TRUE(RunUntil(game.runtime, [] { return Showing(LevelSelectionView::kViewId); }, 60 * 30));
    game.Seconds(1.0);
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held + 1);
}

TEST(HomeScreenPlayTest, OnlyAGrantedRequestOfItsOwnLeadsThroughTheGate) {
    Home game;
    ASSERT_TRUE(game.ready);
    AgeGateView::OnAccessVerified.Raise(AccessRequest("levelSelection", "settings"), true);
    AgeGateView::OnAccessVerified.Raise(AccessRequest(HomeView::kViewId, "settings"), false);
    game.Seconds(1.0);
    EXPECT_TRUE(Showing(HomeView::kViewId));
    EXPECT_FALSE(game.home->Busy());
    AgeGateView::OnAccessVerified.Raise(AccessRequest(HomeView::kViewId, "settings"), true);
    EXPECT_TRUE(game.home->Busy());  // the strip takes no tap any more
    EXPECT_FALSE(game.home->m_scenery->Enabled());
    game.Seconds(1.0);
    EXPECT_FALSE(game.home->IsOpened());
}

TEST(HomeScreenPlayTest, DownloadPercentRoundsHalvesUp) {
    const struct {
        float fraction;
        const char* text;
    } cases[] = {{0.427f, "43%"}, {0.425f, "43%"}, {0.0f, "0%"}, {0.004f, "0%"}, {0.995f, "100%"}, {1.0f, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(WorldCell::PercentText(c.fraction), c.text) << c.fraction;
}

TEST(LevelGridPlayTest, CompletedLevelsShowTheirColourAndTheArrowsChangeTheWorldOnce) {
    Home game;
    ASSERT_TRUE(game.ready);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    Player::MarkLevelAsComplete(worlds[0]->ID(), "pig");
    LevelSelectionView* grid = game.OpenFirstWorld();
    ASSERT_NE(grid, nullptr);
    int completed = 0;
    for (const Ref<LevelCell>& cell : grid->Cells()) {
        EXPECT_FLOAT_EQ(cell->GetTransform().LocalScale().x, 1.0f);
        if (!cell->Completed()) continue;
        ++completed;
        EXPECT_TRUE(cell->m_shinyEffect->ActiveSelf());
        EXPECT_FALSE(cell->m_lines->ActiveSelf());
        EXPECT_EQ(cell->m_icon->GetSprite(), grid->ShownWorld()->second->Asset()->Levels()[1]->CompleteIcon());
    }
    EXPECT_EQ(completed, 1);

    // Two quick taps on the arrow: one world further, the first world's content given back.
    const std::size_t held = DataProvider::Instance()->HeldAssets();
    game.TapButton(*grid->m_nextButton);
    game.TapButton(*grid->m_nextButton);
    ASSERT_TRUE(RunUntil(game.runtime, [grid] { return !grid->GridPendingLoading(); }, 60 * 30));
    EXPECT_EQ(grid->ShownWorld()->first->ID(), worlds[1]->ID());
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held);

    // Home gives the shown world back.
    game.TapButton(grid->GetTransform().Find("ReturnButton")->GetGameObject());
    ASSERT_TRUE(RunUntil(game.runtime, [] { return Showing(HomeView::kViewId); }, 60 * 30));
    EXPECT_EQ(DataProvider::Instance()->HeldAssets(), held - 1);
}

TEST(LevelGridPlayTest, ASwipeAcrossTheTilesChangesTheWorldAndStartsNoLevel) {
    Home game;
    ASSERT_TRUE(game.ready);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    LevelSelectionView* grid = game.OpenFirstWorld();
    ASSERT_NE(grid, nullptr);
    // 160 pixels to the right within one tile: a swipe to the previous world.
    const Vector2 middle = game.ButtonOnScreen(grid->Cells()[1]->GetGameObject());
    const Vector2 from = middle - Vector2{100.0f, 0.0f};
    game.Input().MouseDown(from);
    game.Frames(1);
    for (int i = 1; i <= 8; ++i) {
        game.Input().MouseMove(from + Vector2{20.0f * i, 0.0f});
        game.Frames(1);
    }
    game.Input().MouseUp(from + Vector2{160.0f, 0.0f});
    game.Frames(1);
    EXPECT_TRUE(grid->GridPendingLoading());
    ASSERT_TRUE(RunUntil(game.runtime, [grid] { return !grid->GridPendingLoading(); }, 60 * 30));
    game.Seconds(1.0);
    EXPECT_TRUE(Showing(LevelSelectionView::kViewId)) << "the tile was clicked";
    EXPECT_EQ(grid->ShownWorld()->first->ID(), worlds.back()->ID());
}

TEST(LevelGridPlayTest, FromTheLastWorldTheNextArrowGoesToTheFirst) {
    Home game;
    ASSERT_TRUE(game.ready);
    const auto worlds = DataProvider::Instance()->GetAvailableWorlds();
    const int last = static_cast<int>(worlds.size()) - 1;
    game.TapCard(last);  // left of the first: the strip wraps
    game.Seconds(0.5);
    ASSERT_EQ(game.strip->SelectedIndex(), last);
    LevelSelectionView* grid = game.OpenFirstWorld();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->ShownWorld()->first->ID(), worlds.back()->ID());
    game.TapButton(*grid->m_nextButton);
    ASSERT_TRUE(RunUntil(game.runtime, [grid] { return !grid->GridPendingLoading(); }, 60 * 30));
    EXPECT_EQ(grid->ShownWorld()->first->ID(), worlds.front()->ID());
}

TEST(LevelGridPlayTest, TheTilesPopInOneAfterTheOther) {
    Home game;
    ASSERT_TRUE(game.ready);
    game.TapCard(0);
    ASSERT_TRUE(RunUntil(game.runtime, [] { return Showing(LevelSelectionView::kViewId); }, 60 * 30));
    auto* grid = dynamic_cast<LevelSelectionView*>(CurrentView());
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->Cells().size(), 6u);
    // Frame by frame from the open: the tile at index i starts at i x 0.025 s after the
    // first and takes 0.2 s, so the sixth is still at 0 when the first has started.
    Transform& first = grid->Cells()[0]->GetTransform();
    Transform& sixth = grid->Cells()[5]->GetTransform();
    ASSERT_TRUE(RunUntil(game.runtime, [&] { return first.LocalScale().x > 0.0f; }, 120));
    const double started = Time::RealTime() - 1.0 / 60.0;
    ASSERT_TRUE(RunUntil(game.runtime, [&] { return sixth.LocalScale().x > 0.0f; }, 60));
    EXPECT_NEAR(Time::RealTime() - started, 5 * LevelSelectionView::kShowStep, 1.5 / 60.0);
    ASSERT_TRUE(RunUntil(game.runtime, [&] { return sixth.LocalScale().x == 1.0f; }, 60));
    EXPECT_NEAR(Time::RealTime() - started, 5 * LevelSelectionView::kShowStep + LevelSelectionView::kCellScaleSeconds,
                1.5 / 60.0);
}

}  // namespace
}  // namespace quodra
