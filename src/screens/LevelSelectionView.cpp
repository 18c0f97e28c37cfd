/*
 * Shows a world's levels as a grid of animated cells and moves from there to a level, a
 * neighbouring world or home. Open checks the world pair, LoadWorld builds the cells at zero
 * scale, and an event of the open animation makes AnimateGrid pop them in. Loads are tied to the
 * current visit through m_openCount and StillShowing, while m_busy and m_gridPendingLoading keep a
 * second action from starting. Worlds left behind are collected in m_releasableAssets and given
 * back by UnloadReleasableAssetsIfNeeded, which relies on m_worldInfo already naming the world
 * that stays.
 */
#include "screens/LevelSelectionView.h"

#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "content/Level.h"
#include "content/LevelContent.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Animation.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "screens/LevelCell.h"
#include "screens/SceneryPicture.h"
#include "screens/ScreenContentLoad.h"
#include "services/HapticManager.h"
#include "services/InputManager.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace quodra {
namespace {

void GridFeedback() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_click");
}

void OpenGridView(const std::string& id, std::any parameters = {}) {
    if (UIManager* views = UIManager::Instance()) views->OpenView(id, std::move(parameters));
}

}  // namespace

void LevelSelectionView::Awake() {
    BaseView::Awake();
    if (!m_animations) return;
    // The open and close animations drive the grid through these two event names. LoadWorld leaves
    // the cells at zero scale, so without the first event they would stay invisible after an open.
    m_animations->RegisterAnimationEvent("OnOpenAnimationTriggerGridDisplay", *this,
                                         [this] { OnOpenAnimationTriggerGridDisplay(); });
    m_animations->RegisterAnimationEvent("OnCloseAnimationTriggerGridHide", *this,
                                         [this] { OnCloseAnimationTriggerGridHide(); });
}

void LevelSelectionView::OnEnable() {
    BaseView::OnEnable();
    if (InputManager* gestures = InputManager::Instance()) {
        gestures->OnInputSwipeLeft.Subscribe(this, &LevelSelectionView::OnSwipeLeft);
        gestures->OnInputSwipeRight.Subscribe(this, &LevelSelectionView::OnSwipeRight);
    }
    // The number of worlds can change while the grid is showing, and the arrows and swiping have
    // to follow.
    DataProvider::OnWorldsDidChange.Subscribe(this, &LevelSelectionView::WorldMovementManagement);
}

void LevelSelectionView::OnDisable() {
    if (InputManager* gestures = InputManager::Instance()) {
        gestures->OnInputSwipeLeft.Unsubscribe(this, &LevelSelectionView::OnSwipeLeft);
        gestures->OnInputSwipeRight.Unsubscribe(this, &LevelSelectionView::OnSwipeRight);
    }
    DataProvider::OnWorldsDidChange.Unsubscribe(this, &LevelSelectionView::WorldMovementManagement);
    BaseView::OnDisable();
}

void LevelSelectionView::Open(std::any parameters) {
    // Passed as a copy, not moved, because the pair is read from parameters below.
    BaseView::Open(parameters);
    // From here on, answers to loads begun in an earlier visit fail StillShowing. The flags below
    // are reset because opening a level or going home leaves them set.
    ++m_openCount;
    m_busy = false;
    m_leaving = false;
    m_gridPendingLoading = false;
    moveTo.Raise();
    WorldMovementManagement();
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
    // argument ends in the error branch.
    const auto* pair = std::any_cast<WorldInfo>(&parameters);
    if (!pair || !pair->first || !pair->second || !pair->second->Asset()) {
        Log::Error("[LevelSelection] Require a world and its content.");
        OpenGridView("menu");
        return;
    }
    m_worldInfo = *pair;
    LoadWorld(pair->first, pair->second);
    OpenAnimated(nullptr);
}

void LevelSelectionView::WorldMovementManagement() {
    const DataProvider* provider = DataProvider::Instance();
    // With a single world there is no neighbour to go to, and a missing provider counts as no
    // worlds.
    const bool several = provider && provider->GetAvailableWorlds().size() > 1;
    if (m_nextButton) m_nextButton->SetActive(several);
    if (m_previousButton) m_previousButton->SetActive(several);
    m_canSwipe = several;
}

void LevelSelectionView::LoadWorld(const std::shared_ptr<const World>& world,
                                   const std::shared_ptr<const RuntimeAsset<WorldContent>>& content) {
    const std::shared_ptr<Sprite>& scenery = content->Asset()->EnvironmentBackground();
    if (RawImage* transition = m_transitionSceneryImage.Get()) {
        transition->SetColor(Color{1.0f, 1.0f, 1.0f, 0.0f});
        transition->GetGameObject().SetActive(true);
        // Ends a fade still running from a previous world change, so that two tweens do not drive
        // the same alpha.
        Tween::KillAll(transition);
        SceneryPicture::Set(m_transitionSceneryImage, scenery);
        Ref<RawImage> fading(transition);
        Ref<RawImage> below = m_scenery;
        Tween::To(transition, [fading] { return fading ? fading->GetColor().a : 0.0f; },
                  [fading](float a) {
                      if (!fading) return;
                      Color c = fading->GetColor();
                      c.a = a;
                      fading->SetColor(c);
                  },
                  1.0f, kSceneryFadeSeconds)
            .SetClock(TweenClock::Real)
            .OnComplete([fading, below, scenery] {
                // At full alpha the transition picture covers the one below, so the scenery can be
                // moved down unseen before the transition picture is emptied and hidden. The
                // lambda holds its own shared pointer to the scenery until then.
                SceneryPicture::Set(below, scenery);
                if (!fading) return;
                SceneryPicture::Set(fading, nullptr);
                fading->GetGameObject().SetActive(false);
            });
    } else {
        SceneryPicture::Set(m_scenery, scenery);
    }

    m_levels = content->Asset()->Levels();
    ClearGrid();
    if (!m_cellGrid) return;
    Ref<LevelSelectionView> self(this);
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        GameObject* object = m_cellTemplate.Instantiate(&m_cellGrid->GetTransform());
        auto* cell = object ? object->GetComponent<LevelCell>() : nullptr;
        if (!cell) {
            // The same template serves every level, so the loop stops at the first failure and
            // removes the object it cannot use.
            Log::Error("[LevelSelection] The cell template makes no LevelCell.");
            if (object) DestroyImmediate(object);
            return;
        }
        // The cell reports only its index, which stays valid because m_levels and the cells are
        // replaced together.
        cell->Setup(world->ID(), m_levels[i], static_cast<int>(i), [self](int index) {
            if (self) self->OnLevelCellClicked(index);
        });
        // AnimateGrid(true) scales the cells up from here.
        object->GetTransform().SetLocalScale({0.0f, 0.0f, 0.0f});
        m_cells.emplace_back(cell);
    }
}

// Empties the whole grid parent, including children that are not in m_cells. Destruction is
// immediate, so LoadWorld can add new cells right after without the old ones among them.
void LevelSelectionView::ClearGrid() {
    m_cells.clear();
    if (!m_cellGrid) return;
    // A copy: destroying detaches the children.
    const std::vector<Transform*> children = m_cellGrid->GetTransform().Children();
    for (Transform* child : children) DestroyImmediate(&child->GetGameObject());
}

void LevelSelectionView::AnimateGrid(bool display, std::function<void()> onComplete) {
    // One timeline at a time: a show and a hide running together would pull the same scales in
    // opposite directions.
    m_gridTimeline.Kill();
    if (m_cells.empty()) {
        // Callers continue in the callback, so an empty grid has to report at once; otherwise a
        // world change would stay pending.
        if (onComplete) onComplete();
        return;
    }
    m_gridTimeline = Tween::Timeline(this);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i]) continue;
        // Each cell starts one step after the one before it. With 12 cells the last starts showing
        // at 11 * 0.025 = 0.275 s and is done at 0.475 s; hiding starts it at 0.22 s and ends at
        // 0.42 s.
        const float at = static_cast<float>(i) * (display ? kShowStep : kHideStep);
        Tween scale = Tween::Scale(m_cells[i]->GetTransform(), display ? 1.0f : 0.0f, kCellScaleSeconds);
        if (display) scale.SetEase(Ease::OutBack, 2.0f);
        else scale.SetEase(Ease::InBack, 0.0f);
        m_gridTimeline.Insert(at, scale);
    }
    m_gridTimeline.SetClock(TweenClock::Real);
    if (onComplete) m_gridTimeline.OnComplete(std::move(onComplete));
}

// True only for the visit that began the work, while the screen is open and the return button has
// not been taken. Asynchronous steps ask this before they touch the grid.
bool LevelSelectionView::StillShowing(std::uint64_t visit) const {
    return IsOpened() && m_openCount == visit && !m_leaving;
}

void LevelSelectionView::OnSwipe(bool next) {
    // The arrows are hidden when there is no neighbour, but a swipe can still arrive, so it needs
    // this test.
    if (m_canSwipe) OnArrowButtonClicked(next);
}

void LevelSelectionView::OnArrowButtonClicked(bool next) {
    if (m_busy) return;
    GridFeedback();
    if (m_gridPendingLoading || !m_worldInfo) return;
    DataProvider* provider = DataProvider::Instance();
    if (!provider) return;
    // A copy, because m_worldInfo is overwritten before the old content is put up for release.
    const WorldInfo previous = *m_worldInfo;
    std::shared_ptr<const World> neighbour;
    if (!provider->TryGetNextWorld(previous.first, next, neighbour) || !neighbour) return;
    // Stays set through the load, the hiding of the old grid, the swap and the showing of the new
    // one, so Busy() holds off level and return taps all that time.
    m_gridPendingLoading = true;
    Ref<LevelSelectionView> self(this);
    const std::uint64_t visit = m_openCount;
    ScreenContentLoad::Start<WorldContent>(
        neighbour->Content(), [self, visit] { return self && self->StillShowing(visit); },
        "Data provider did not give a worldContent to LevelSelection.OnArrowButtonClicked, with exception: ",
        [self, visit, previous, neighbour](std::shared_ptr<const RuntimeAsset<WorldContent>> content) {
            self->AnimateGrid(false, [self, visit, previous, neighbour, content] {
                // Asked again because the screen may have closed while the old cells were
                // shrinking.
                if (!self || !self->StillShowing(visit)) return;
                SceneryPicture::Set(self->m_scenery, content->Asset()->EnvironmentBackground());
                self->LoadWorld(neighbour, content);
                // Must come before the clean-up, which skips the world named by m_worldInfo. Going
                // from A to B with A still named there, A would be skipped and then cleared from
                // the list without being released.
                self->m_worldInfo = WorldInfo{neighbour, content};
                self->m_releasableAssets.push_back(previous.second);
                self->UnloadReleasableAssetsIfNeeded();
                self->AnimateGrid(true, [self] {
                    if (self) self->m_gridPendingLoading = false;
                });
            });
        },
        [self] { self->m_gridPendingLoading = false; });
}

void LevelSelectionView::OnLevelCellClicked(int cellIndex) {
    if (Busy() || !m_worldInfo) return;
    if (cellIndex < 0 || cellIndex >= static_cast<int>(m_levels.size())) return;
    if (!DataProvider::Instance()) return;
    GridFeedback();
    // Cleared by a failed load or the next Open; after a success it stays set through the close
    // animation.
    m_busy = true;
    const WorldInfo shown = *m_worldInfo;
    const std::shared_ptr<const Level> level = m_levels[static_cast<std::size_t>(cellIndex)];
    Ref<LevelSelectionView> self(this);
    const std::uint64_t visit = m_openCount;
    ScreenContentLoad::Start<LevelContent>(
        level->Content(), [self, visit] { return self && self->StillShowing(visit); },
        "Data provider did not give a levelContent to LevelSelection.OnLevelCellClicked, with exception: ",
        [self, shown, level](std::shared_ptr<const RuntimeAsset<LevelContent>> content) {
            // The game info takes along the world's content as well as the level's, so the world
            // is not put on the release list here.
            auto game = std::make_shared<const GameInfo>(shown.first, level, shown.second, content);
            self->CloseAnimated([game] { OpenGridView("game", game); });
        },
        [self] { self->m_busy = false; });
}

void LevelSelectionView::OnReturnButtonClicked() {
    if (Busy()) return;
    GridFeedback();
    m_busy = true;
    // Listed before closing starts, because CloseComplete resets m_worldInfo.
    if (m_worldInfo) m_releasableAssets.push_back(m_worldInfo->second);
    // Lets the clean-up release the shown world too, and makes StillShowing false from this
    // moment.
    m_leaving = true;
    Ref<LevelSelectionView> self(this);
    CloseAnimated([self] {
        if (self) self->UnloadReleasableAssetsIfNeeded();
        OpenGridView("menu");
    });
}

void LevelSelectionView::UnloadReleasableAssetsIfNeeded() {
    DataProvider* provider = DataProvider::Instance();
    std::vector<std::string> released;
    for (const auto& asset : m_releasableAssets) {
        if (!asset) continue;
        const ContentRef<WorldContent>& ref = asset->AssetReference();
        // The world still shown stays loaded, and a reference listed twice goes once.
        if (!m_leaving && m_worldInfo && m_worldInfo->second && m_worldInfo->second->AssetReference() == ref) continue;
        if (std::find(released.begin(), released.end(), ref.AssetGUID()) != released.end()) continue;
        released.push_back(ref.AssetGUID());
        if (provider) provider->ReleaseAsset(ref);
    }
    m_releasableAssets.clear();
}

void LevelSelectionView::CloseComplete() {
    BaseView::CloseComplete();
    // Stopped before the cells it scales are destroyed.
    m_gridTimeline.Kill();
    m_levels.clear();
    ClearGrid();
    // Only drops this screen's hold on the pair; giving the content back to the provider is done
    // by UnloadReleasableAssetsIfNeeded.
    m_worldInfo.reset();
}

}  // namespace quodra
