// The screens on the real scenes at the window sizes a desktop player can give them, from
// the smallest window to a portrait or a very wide one, resized while the game runs as the
// host passes a resize on: every button stays whole on the screen and still takes a tap.
#include "SelfPlay.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quodra {
// Named: the suite's files are compiled together.
namespace window_size {
namespace {

using testing::RunUntil;

using testing::CurrentView;

using testing::Showing;

struct Size {
    int width;
    int height;
};

struct ResizedGame : testing::ScreenFixture {
    ResizedGame() {
        testing::PreparePointerPath(runtime);
        ready = startup.Loaded() && testing::RunUntilWithin(runtime, [] { return Showing(HomeView::kViewId); }, 30);
        Seconds(1.0);
    }
    void Resize(Size size) {
        Screen::Set(size.width, size.height, 96.0f);
        Input().SetWindowSize(size.width, size.height);
        Seconds(0.5);
    }
    // The element's screen rectangle lies within the window, to the pixel.
    ::testing::AssertionResult OnScreen(GameObject& element) const {
        const auto corners = RectTransform::Of(element).CanvasCorners();
        const Canvas* canvas = FindObjectOfType<Canvas>();
        const Vector2 low = canvas->CanvasToScreen(corners[0]);
        const Vector2 high = canvas->CanvasToScreen(corners[2]);
        const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
        const bool inside = std::min(low.x, high.x) >= -0.5f && std::max(low.x, high.x) <= width + 0.5f &&
                            std::min(low.y, high.y) >= -0.5f && std::max(low.y, high.y) <= height + 0.5f;
        if (inside) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << element.Name() << " spans " << low.x << "," << low.y << " to "
                                             << high.x << "," << high.y << " in " << width << "x" << height;
    }
    GameObject& Child(const char* name) { return CurrentView()->GetTransform().Find(name)->GetGameObject(); }
    WorldCell* CentredCard() {
        auto* strip = dynamic_cast<HomeView*>(CurrentView())->m_scrollView.Get();
        for (WorldCell* card : strip->GetGameObject().GetComponentsInChildren<WorldCell>())
            if (card->Index() == strip->SelectedIndex()) return card;
        return nullptr;
    }

    bool ready = false;
};

TEST(WindowSizePlayTest, AtEverySizeTheButtonsStayOnScreenAndTakeTaps) {
    ResizedGame game;
    ASSERT_TRUE(game.ready);
    const Size sizes[] = {{480, 320}, {1024, 768}, {720, 1280}, {3440, 1080}, {1280, 720}};
    for (const Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        game.Resize(size);
        ASSERT_TRUE(Showing(HomeView::kViewId));
        EXPECT_TRUE(game.OnScreen(game.Child("ParentsButton")));
        WorldCell* card = game.CentredCard();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(game.OnScreen(card->GetGameObject()));

        game.TapButton(card->GetGameObject());
        ASSERT_TRUE(RunUntil(game.runtime, [] { return Showing(LevelSelectionView::kViewId); }, 60 * 30));
        game.Seconds(1.0);
        auto* grid = dynamic_cast<LevelSelectionView*>(CurrentView());
        for (const Ref<LevelCell>& cell : grid->Cells()) EXPECT_TRUE(game.OnScreen(cell->GetGameObject()));
        EXPECT_TRUE(game.OnScreen(*grid->m_nextButton));
        GameObject& home = game.Child("ReturnButton");
        EXPECT_TRUE(game.OnScreen(home));
        game.TapButton(home);
        ASSERT_TRUE(RunUntil(game.runtime, [] { return Showing(HomeView::kViewId); }, 60 * 30));
        game.Seconds(1.0);
    }
}

}  // namespace
}  // namespace window_size
}  // namespace quodra
