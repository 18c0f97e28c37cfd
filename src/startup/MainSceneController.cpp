#include "startup/MainSceneController.h"

#include "frame/UIManager.h"
#include "platform/app/ScreenSleep.h"
#include "platform/assets/AssetSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/RawImage.h"
#include "screens/Spinner.h"
#include "startup/Broadcaster.h"
#include "startup/StartupSeasonManager.h"

namespace quodra {

void MainSceneController::ToggleLoader(bool display) {
    if (m_loader) m_loader->Toggle(display);
}

void MainSceneController::Start() {
    ScreenSleep::SetSleepTimeout(ScreenSleep::NeverSleep);
    Input::SetMultiTouchEnabled(false);
    if (UIManager* views = UIManager::Instance()) views->OpenView("menu", {});
    ShowSeasonalBackground();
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
    m_look = std::make_unique<SeasonLook>(*assets);
    Ref<RawImage> background = m_background;
    m_look->Load(*season, SeasonLook::Use::Background, [background](const SeasonLook::Pictures& pictures) {
        if (!background || !pictures.background) return;
        background->SetTexture(pictures.background);
        background->SetEnabled(true);
    });
}

}  // namespace quodra
