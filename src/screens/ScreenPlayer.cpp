/*
 * Plays the menus from one endless coroutine that looks at the current view and taps the element
 * that leads on. Play asks OnHome, OnLevelGrid and OnGame in turn; the one that can act puts a Tap
 * routine in `step` and returns true, and Play awaits it, so no new choice is made during a tap.
 * All three go through Settled first or reset their wait when it fails, so a view that is fading
 * or loading is left alone.
 */
#include "screens/ScreenPlayer.h"

#include "content/DataProvider.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "screens/GameView.h"
#include "screens/HomeView.h"
#include "screens/LevelCell.h"
#include "screens/LevelSelectionView.h"
#include "screens/Spinner.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"

namespace quodra {
namespace {

UIView* Current() {
    UIManager* views = UIManager::Instance();
    return views ? views->CurrentView() : nullptr;
}

}  // namespace

void ScreenPlayer::Start() { StartRoutine(Play()); }

Vector2 ScreenPlayer::ScreenOf(const GameObject& element) {
    const auto corners = RectTransform::Of(const_cast<GameObject&>(element)).CanvasCorners();
    const Canvas* canvas = FindObjectOfType<Canvas>();
    // Corners 0 and 2 are averaged into one tap point in canvas units; without a canvas that point
    // is returned unconverted.
    const Vector2 middle{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    return canvas ? canvas->CanvasToScreen(middle) : middle;
}

bool ScreenPlayer::Settled(const std::string& viewId) {
    // The view has faded in and no load is showing the spinner.
    const UIView* view = Current();
    if (!view || view->Id() != viewId || !view->IsOpened()) return false;
    const auto* group = view->GetComponent<CanvasGroup>();
    if (group && !group->Interactable()) return false;  // still fading in
    const Spinner* loader = FindObjectOfType<Spinner>();
    return !(loader && loader->GetGameObject().ActiveInHierarchy());
}

Routine ScreenPlayer::Tap(InputSystem& input, Vector2 at) {
    // Press and release fall in different frames so that each is handled as its own input step.
    // The pause comes after the release and holds back Play's next look at the screens.
    input.MouseDown(at);
    co_await NextFrame();
    input.MouseUp(at);
    co_await NextFrame();
    co_await WaitRealSeconds(m_pause);
}

Routine ScreenPlayer::Play() {
    while (true) {
        InputSystem* input = Runtime::Current().Find<InputSystem>();
        Routine step;
        // Evaluation stops at the first screen that acts, so at most one of them fills `step`.
        // When none does, the wait for the next frame keeps this loop from spinning forever inside
        // one frame.
        const bool acted = input && (OnHome(*input, step) || OnLevelGrid(*input, step) || OnGame(*input, step));
        if (acted) co_await std::move(step);
        else co_await NextFrame();
    }
}

bool ScreenPlayer::OnHome(InputSystem& input, Routine& step) {
    if (!Settled(HomeView::kViewId)) return false;
    const auto* home = dynamic_cast<const HomeView*>(Current());
    if (!home || home->Busy() || !home->m_scrollView) return false;
    const WorldCellCollectionView& strip = *home->m_scrollView;
    const DataProvider* provider = DataProvider::Instance();
    if (provider && provider->Preloading()) return false;  // the downloadable worlds are coming
    WorldCell* centred = nullptr;
    WorldCell* world = nullptr;
    // One pass finds both the centred card and a fallback: the first other card that is not a
    // placeholder.
    for (WorldCell* card : strip.GetGameObject().GetComponentsInChildren<WorldCell>()) {
        if (card->Index() == strip.SelectedIndex()) centred = card;
        else if (!world && !card->ItemData().IsLoadingPlaceholder) world = card;
    }
    if (!centred) return false;
    if (centred->ItemData().IsLoadingPlaceholder) {
        // A download that failed: go on with the worlds there are.
        if (!world) return false;
        // This tap is not counted in m_worldsOpened, which grows only when the centred card itself
        // is tapped.
        step = Tap(input, ScreenOf(world->GetGameObject()));
        return true;
    }
    ++m_worldsOpened;
    step = Tap(input, ScreenOf(centred->GetGameObject()));
    return true;
}

bool ScreenPlayer::OnLevelGrid(InputSystem& input, Routine& step) {
    if (!Settled(LevelSelectionView::kViewId)) return false;
    const auto* grid = dynamic_cast<const LevelSelectionView*>(Current());
    if (!grid || grid->Busy() || grid->Cells().empty()) return false;
    const LevelCell* pick = nullptr;
    for (const Ref<LevelCell>& cell : grid->Cells()) {
        if (!cell || cell->GetTransform().LocalScale().x < 1.0f) return false;  // still popping in
        // The loop goes on after a pick is found, because every cell has to be at full size before
        // any is tapped.
        if (!pick && !cell->Completed()) pick = cell.Get();
    }
    // The front cell exists and is not null here: an empty grid and null cells have already
    // returned false.
    if (!pick) pick = grid->Cells().front().Get();
    ++m_levelsStarted;
    step = Tap(input, ScreenOf(pick->GetGameObject()));
    return true;
}

bool ScreenPlayer::OnGame(InputSystem& input, Routine& step) {
    const auto* game = dynamic_cast<const GameView*>(Current());
    if (!game || !Settled(GameView::kViewId) || !game->nextLevelButton || !game->nextLevelButton->ActiveInHierarchy()) {
        // Losing the button or the settled view clears the timer, so the pause is counted afresh
        // the next time both are there.
        m_levelEndSeen = -1.0;
        return false;
    }
    // A negative value means the button has not been seen yet. First seen at 10.0 with a pause of
    // 2.5, it is tapped no earlier than 12.5.
    if (m_levelEndSeen < 0.0) m_levelEndSeen = Time::RealTime();
    if (Time::RealTime() - m_levelEndSeen < m_levelEndPause) return false;
    m_levelEndSeen = -1.0;
    ++m_nextLevels;
    step = Tap(input, ScreenOf(*game->nextLevelButton));
    return true;
}

}  // namespace quodra
