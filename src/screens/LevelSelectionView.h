// The level grid of one world (view "levelSelection") over the world's scenery: a tap on
// a level loads it and opens the game screen; the arrows, or a swipe, go to the
// neighbouring world (wrapping round); the return button goes home. Opened with the
// world and its loaded content, which this screen gives back when it no longer shows it
// (except to the game screen, which takes it over).
//
// From the moment it starts a load or its close animation, the screen takes no taps or
// swipes until it opens again (or, for a world change, until the new grid is shown or
// the load has failed); a load answer that arrives after the screen has left gives back
// what it loaded and does nothing else.
#pragma once

#include "content/RuntimeAsset.h"
#include "frame/BaseView.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/tween/Timeline.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quodra {

class GameObject;
class Level;
class LevelCell;
class RawImage;
class RectTransform;
class World;
class WorldContent;

class LevelSelectionView : public BaseView {
public:
    static constexpr const char* kViewId = "levelSelection";
    static constexpr float kSceneryFadeSeconds = 0.5f;
    static constexpr float kCellScaleSeconds = 0.2f;
    static constexpr float kShowStep = 0.025f;  // seconds between two cells popping in
    static constexpr float kHideStep = 0.02f;

    using WorldInfo = std::pair<std::shared_ptr<const World>, std::shared_ptr<const RuntimeAsset<WorldContent>>>;

    // Configuration.
    Ref<RawImage> m_scenery;
    Ref<RawImage> m_transitionSceneryImage;
    Ref<RectTransform> m_cellGrid;
    Ref<GameObject> m_nextButton;
    Ref<GameObject> m_previousButton;
    Template m_cellTemplate;  // a LevelCell
    Event<> moveTo;           // raised at the start of every open

    // Opens on a WorldInfo pair; anything else sends the child home.
    void Open(std::any parameters) override;

    void OnReturnButtonClicked();
    void OnArrowButtonClicked(bool next);
    void OnLevelCellClicked(int cellIndex);
    void OnOpenAnimationTriggerGridDisplay() { AnimateGrid(true); }
    void OnCloseAnimationTriggerGridHide() { AnimateGrid(false); }

    const std::optional<WorldInfo>& ShownWorld() const { return m_worldInfo; }
    const std::vector<Ref<LevelCell>>& Cells() const { return m_cells; }
    bool CanSwipe() const { return m_canSwipe; }
    bool GridPendingLoading() const { return m_gridPendingLoading; }
    bool Busy() const { return m_busy || m_gridPendingLoading; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void CloseComplete() override;

private:
    void WorldMovementManagement();
    void LoadWorld(const std::shared_ptr<const World>& world,
                   const std::shared_ptr<const RuntimeAsset<WorldContent>>& content);
    void AnimateGrid(bool display, std::function<void()> onComplete = {});
    void UnloadReleasableAssetsIfNeeded();
    void ClearGrid();
    void OnSwipeLeft() { OnSwipe(true); }
    void OnSwipeRight() { OnSwipe(false); }
    void OnSwipe(bool next);
    bool StillShowing(std::uint64_t visit) const;

    bool m_canSwipe = true;
    bool m_gridPendingLoading = false;
    bool m_busy = false;
    bool m_leaving = false;  // the shown world goes too at the next clean-up
    std::uint64_t m_openCount = 0;
    std::optional<WorldInfo> m_worldInfo;
    std::vector<std::shared_ptr<const Level>> m_levels;
    std::vector<Ref<LevelCell>> m_cells;
    std::vector<std::shared_ptr<const RuntimeAsset<WorldContent>>> m_releasableAssets;
    Timeline m_gridTimeline;
};

}  // namespace quodra
