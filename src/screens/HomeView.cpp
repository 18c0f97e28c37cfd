/*
 * Runs the home screen: opening it starts the music, reloads the world strip and plays the open
 * animation, and a tap then leads on to another view. Both ways out set m_busy, close with an
 * animation and open the next view only from the close callback. The world path first loads the
 * content, while the settings path waits for the age gate's answer. Open clears m_busy and raises
 * m_openCount, by which a load can tell whether its visit is still the current one.
 */
#include "screens/HomeView.h"

#include "content/DataProvider.h"
#include "content/World.h"
#include "content/WorldContent.h"
#include "frame/UIManager.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RawImage.h"
#include "screens/AgeGateView.h"
#include "screens/SceneryPicture.h"
#include "screens/ScreenContentLoad.h"
#include "screens/WorldCell.h"
#include "screens/WorldCellCollectionView.h"
#include "services/HapticManager.h"
#include "services/SoundManager.h"

#include <utility>

namespace quodra {
namespace {

void HomeClick() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_click");
}

void HomeHaptic() {
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSelection();
}

}  // namespace

void HomeView::OnEnable() {
    BaseView::OnEnable();
    if (m_scrollView) m_scrollView->OnCellClicked.Subscribe(this, &HomeView::OnWorldCellClicked);
    AgeGateView::OnAccessVerified.Subscribe(this, &HomeView::OnAgeGateAccessVerified);
    DataProvider::OnWorldsDidChange.Subscribe(this, &HomeView::OnWorldsDidChange);
    DataProvider::OnDataPreloadingStarted.Subscribe(this, &HomeView::OnDataPreloadingStarted);
    DataProvider::OnDataPreloadingFinished.Subscribe(this, &HomeView::OnDataPreloadingFinished);
}

// Mirrors OnEnable pair by pair. The age gate and provider events do not belong to this screen and
// would go on calling it while disabled, so a subscription added above needs its match here.
void HomeView::OnDisable() {
    if (m_scrollView) m_scrollView->OnCellClicked.Unsubscribe(this, &HomeView::OnWorldCellClicked);
    AgeGateView::OnAccessVerified.Unsubscribe(this, &HomeView::OnAgeGateAccessVerified);
    DataProvider::OnWorldsDidChange.Unsubscribe(this, &HomeView::OnWorldsDidChange);
    DataProvider::OnDataPreloadingStarted.Unsubscribe(this, &HomeView::OnDataPreloadingStarted);
    DataProvider::OnDataPreloadingFinished.Unsubscribe(this, &HomeView::OnDataPreloadingFinished);
    BaseView::OnDisable();
}

void HomeView::Open(std::any parameters) {
    BaseView::Open(std::move(parameters));
    // A successful exit leaves m_busy set, so this is where taps are accepted again.
    m_busy = false;
    ++m_openCount;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(kMusic, kMusicVolume, 1.0f);
    ReloadCollectionView();
    OpenAnimated(nullptr);
}

void HomeView::ReloadCollectionView() {
    const DataProvider* provider = DataProvider::Instance();
    if (m_scrollView && provider) m_scrollView->LoadWorlds(provider->GetAvailableWorlds());
}

void HomeView::OnParentsButtonClicked() {
    if (m_busy) return;
    HomeClick();
    HomeHaptic();
    // The gate opens on top and this screen stays open, so m_busy is not set yet. The request
    // carries this view's id, by which OnAgeGateAccessVerified recognises its own answer.
    if (UIManager* views = UIManager::Instance())
        views->OpenViewAdditive(AgeGateView::kViewId, AccessRequest(m_viewId, "settings"));
}

void HomeView::OnAgeGateAccessVerified(const AccessRequest& request, bool granted) {
    // The event is shared by whoever asks the gate, so an answer to another view's request is
    // dropped here. A refusal leaves the screen open and usable.
    if (request.SourceViewID() != m_viewId || !granted || m_busy) return;
    m_busy = true;
    SceneryPicture::Set(m_scenery, nullptr);
    // Copied because the close callback runs later, when the request passed by reference may be
    // gone.
    const std::string target = request.TargetViewID();
    CloseAnimated([target] {
        if (UIManager* views = UIManager::Instance()) views->OpenView(target);
    });
}

void HomeView::FadeWorldAnimations() {
    if (!m_scrollView) return;
    for (WorldCell* card : m_scrollView->GetGameObject().GetComponentsInChildren<WorldCell>()) {
        Transform* container = card->GetTransform().Find("Container");
        if (!container) continue;
        auto* animation = container->GetGameObject().GetComponentInChildren<SkeletonAnimation>();
        // The download card's mascot has no group of its own: only world animations fade.
        auto* group = animation ? animation->GetGameObject().GetComponent<CanvasGroup>() : nullptr;
        if (!group) continue;
        Ref<CanvasGroup> target(group);
        // The fade outlasts this call, so both lambdas test the reference at each step in case the
        // card has gone meanwhile.
        Tween::To(group, [target] { return target ? target->Alpha() : 0.0f; },
                  [target](float alpha) { if (target) target->SetAlpha(alpha); }, 0.0f, kAnimationFadeSeconds);
    }
}

void HomeView::OnWorldCellClicked(std::shared_ptr<const World> world) {
    if (m_busy || !world) return;
    if (!DataProvider::Instance()) return;
    // Set before the load starts, so a second tap cannot start another one; only a failed load or
    // the next Open clears it.
    m_busy = true;
    HomeHaptic();
    FadeWorldAnimations();
    Ref<HomeView> self(this);
    // The visit number is captured by value. If the tap came in visit 3 and the screen has since
    // been reopened as visit 4, 4 == 3 fails and the late answer is not used, although the screen
    // is open.
    const std::uint64_t visit = m_openCount;
    ScreenContentLoad::Start<WorldContent>(
        world->Content(), [self, visit] { return self && self->IsOpened() && self->m_openCount == visit; },
        "Data provider did not give a worldContent to HomeView.GetWorldContent, with exception: ",
        [self, world](std::shared_ptr<const RuntimeAsset<WorldContent>> content) {
            SceneryPicture::Set(self->m_scenery, content->Asset()->EnvironmentBackground());
            // The lambda holds the world and its content through the close animation and passes
            // them on as the pair that the level grid expects.
            self->CloseAnimated([world, content] {
                if (UIManager* views = UIManager::Instance())
                    views->OpenView("levelSelection", std::make_pair(world, content));
            });
        },
        [self] { self->m_busy = false; });
}

void HomeView::OnDataPreloadingFinished(bool succeeded, std::exception_ptr) {
    // After a failed preload the strip keeps what it shows.
    if (succeeded) ReloadCollectionView();
}

}  // namespace quodra
