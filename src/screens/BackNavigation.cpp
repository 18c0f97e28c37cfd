#include "screens/BackNavigation.h"

#include "frame/UIManager.h"
#include "platform/input/Input.h"
#include "screens/AddressPopup.h"
#include "screens/AgeGateView.h"
#include "screens/GameView.h"
#include "screens/LevelSelectionView.h"
#include "screens/SettingsView.h"

namespace quodra {

void BackNavigation::Update() {
    if (Input::BackPressed()) GoBack();
}

bool BackNavigation::GoBack() {
    UIManager* views = UIManager::Instance();
    if (!views) return false;
    // The gate opens over the home screen without becoming the current view.
    if (auto* gate = dynamic_cast<AgeGateView*>(views->GetView(AgeGateView::kViewId)); gate && gate->IsOpened()) {
        gate->OnOverlayClicked();
        return true;
    }
    UIView* current = views->CurrentView();
    if (!current || !current->IsOpened()) return false;
    if (auto* game = dynamic_cast<GameView*>(current)) {
        // A child's first level has no way out: the key is the button it lacks.
        if (!game->returnButton || !game->returnButton->ActiveInHierarchy()) return false;
        game->OnReturnButtonClicked();
        return true;
    }
    if (auto* grid = dynamic_cast<LevelSelectionView*>(current)) {
        grid->OnReturnButtonClicked();
        return true;
    }
    if (auto* settings = dynamic_cast<SettingsView*>(current)) {
        if (AddressPopup* popup = settings->m_addressPopup.Get(); popup && popup->Showing())
            popup->OnCloseButtonClicked();
        else
            settings->OnBackButtonClicked();
        return true;
    }
    return false;
}

}  // namespace quodra
