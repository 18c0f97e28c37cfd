// The home screen (view "menu"): the strip of worlds, kept in step with the downloadable
// worlds, and the parents' button that leads to the settings through the parental gate.
// A tap on the centred world card loads the world and opens its level grid. Plays the
// home music.
//
// From the moment it starts loading a world or closing, the screen takes no taps until it
// opens again; a world that arrives after the screen has left is given back at once.
#pragma once

#include "frame/BaseView.h"
#include "platform/core/Ref.h"

#include <any>
#include <exception>
#include <memory>

namespace quodra {

class RawImage;
class World;
class WorldCellCollectionView;
class AccessRequest;

class HomeView : public BaseView {
public:
    static constexpr const char* kViewId = "menu";
    static constexpr const char* kMusic = "music_home";
    static constexpr float kMusicVolume = 0.5f;
    static constexpr float kAnimationFadeSeconds = 0.2f;

    // Configuration.
    Ref<WorldCellCollectionView> m_scrollView;
    Ref<RawImage> m_scenery;  // shared with the level grid: the world's scenery behind the screens

    void Open(std::any parameters) override;
    void OnParentsButtonClicked();
    void ReloadCollectionView();

    // Between a tap that starts something and the next open, taps are not taken.
    bool Busy() const { return m_busy; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnWorldCellClicked(std::shared_ptr<const World> world);
    void OnAgeGateAccessVerified(const AccessRequest& request, bool granted);
    void OnWorldsDidChange() { ReloadCollectionView(); }
    void OnDataPreloadingStarted() { ReloadCollectionView(); }
    void OnDataPreloadingFinished(bool succeeded, std::exception_ptr exception);
    void FadeWorldAnimations();

    bool m_busy = false;
    std::uint64_t m_openCount = 0;  // tells an answer for an earlier visit from one for this
};

}  // namespace quodra
