/*
 * Start picks the first view and asks for the seasonal background; Update then decides on each
 * frame whether the background and the scenery layer are shown. Level and picture loads answer
 * through callbacks, which hold Ref handles and test them before use, since the objects may be
 * gone by then. PlayLevel switches the spinner directly, while other code does so through the
 * Broadcaster, heard only between OnEnable and OnDisable.
 */
#include "startup/MainSceneController.h"

#include "content/ContentError.h"
#include "content/DataProvider.h"
#include "content/GameInfo.h"
#include "frame/UIManager.h"
#include "frame/UIView.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/app/ScreenSleep.h"
#include "platform/assets/AssetSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/RawImage.h"
#include "screens/Spinner.h"
#include "startup/Broadcaster.h"
#include "startup/StartLevelRequest.h"
#include "startup/StartupSeasonManager.h"

#include <algorithm>

namespace quodra {
namespace {

constexpr const char* kGameView = "game";

}  // namespace

void MainSceneController::ToggleLoader(bool display) {
    if (m_loader) m_loader->Toggle(display);
}

void MainSceneController::Start() {
    ScreenSleep::SetSleepTimeout(ScreenSleep::NeverSleep);
    Input::SetMultiTouchEnabled(false);
    // With a request the menu is not opened first; PlayLevel falls back to it if the level fails
    // to load.
    if (const StartLevelRequest* request = Runtime::Current().Find<StartLevelRequest>())
        PlayLevel(*request);
    else if (UIManager* views = UIManager::Instance())
        views->OpenView("menu", {});
    ShowSeasonalBackground();
}

void MainSceneController::PlayLevel(const StartLevelRequest& request) {
    DataProvider* provider = DataProvider::Instance();
    const std::string name = request.world + "/" + request.level;
    if (!provider) {
        Log::Error("The level " + name + " cannot be played: there is no content provider");
        return;
    }
    ToggleLoader(true);
    // The answer may come after this controller is gone, and the Ref then tests false. The name is
    // copied into the callback because request is only a reference.
    Ref<MainSceneController> self(this);
    provider->GetLevel(request.world, request.level,
                       [self, name](std::shared_ptr<const GameInfo> game, std::exception_ptr error) {
                           if (!self) return;
                           // Done before the outcome is looked at, so success and failure both
                           // clear the spinner.
                           self->ToggleLoader(false);
                           UIManager* views = UIManager::Instance();
                           if (!views) return;
                           if (game) {
                               views->OpenView("game", game);
                               return;
                           }
                           Log::Error("The level " + name + " cannot be played (" + ExceptionMessage(error) +
                                      "); the home screen opens instead");
                           views->OpenView("menu", {});
                       });
}

void MainSceneController::OnEnable() {
    Broadcaster::OnToggleLoaderRequested.Subscribe(this, &MainSceneController::ToggleLoader);
}

void MainSceneController::OnDisable() {
    Broadcaster::OnToggleLoaderRequested.Unsubscribe(this, &MainSceneController::ToggleLoader);
}

void MainSceneController::ShowSeasonalBackground() {
    const std::shared_ptr<const SeasonContent> season = StartupSeasonManager::CurrentSeason();
    AssetSystem* assets = AssetSystem::Current();
    if (!season || !assets || !m_background) return;
    // Kept in a member: destroying the look releases its loads and drops answers still to come, so
    // a local one would never deliver the picture.
    m_look = std::make_unique<SeasonLook>(*assets);
    Ref<RawImage> background = m_background;
    m_look->Load(*season, SeasonLook::Use::Background, [background](const SeasonLook::Pictures& pictures) {
        // A failed load still calls this handler, with a null background; the image then keeps the
        // texture it had.
        if (!background || !pictures.background) return;
        background->SetTexture(pictures.background);
    });
}

void MainSceneController::Update() {
    // The screens draw over the world: behind the game stage, which has the world's own
    // backdrop, the seasonal background steps aside.
    const UIManager* views = UIManager::Instance();
    const UIView* current = views ? views->CurrentView() : nullptr;
    const bool playing = current && current->Id() == kGameView;
    // ActiveSelf equal to playing means the layer is in the wrong state. In the game with the
    // layer active, true == true switches it off; once it is inactive, false == true leaves it
    // alone.
    if (m_sceneryLayer && m_sceneryLayer->ActiveSelf() == playing) m_sceneryLayer->SetActive(!playing);
    if (!m_background) return;
    // A picture hides what lies under it only if it is really drawn and both its texture and its
    // tint are opaque. A tint alpha of 0.99, as during a fade, does not count, so the background
    // stays visible beneath.
    const auto covers = [](const Ref<RawImage>& picture) {
        return picture && picture->Enabled() && picture->GetGameObject().ActiveInHierarchy() && picture->GetTexture() &&
               picture->GetTexture()->Opaque() && picture->GetColor().a >= 1.0f;
    };
    const bool covered = std::any_of(m_coveringPictures.begin(), m_coveringPictures.end(), covers);
    // Until the seasonal picture has arrived there may be no texture, and the image then stays
    // disabled.
    const bool shown = m_background->GetTexture() && !playing && !covered;
    if (m_background->Enabled() != shown) m_background->SetEnabled(shown);
}

}  // namespace quodra
