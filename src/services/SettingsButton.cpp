/*
 * Ties a Button's click event to opening the settings view for as long as the component is
 * enabled. OnEnable subscribes and remembers the Button, and OnDisable unsubscribes from that same
 * one, so enabling again does not add a second subscription.
 */
#include "services/SettingsButton.h"

#include "frame/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace quodra {

void SettingsButton::OnSettingsButtonClicked() {
    UIManager* ui = UIManager::Instance();
    if (!ui) {
        Log::Warning("SettingsButton on '" + Name() + "': no UIManager to open the view \"settings\"");
        return;
    }
    ui->OpenViewAdditive("settings");
}

void SettingsButton::OnEnable() {
    Button* button = GetComponent<Button>();
    if (!button) {
        Log::Warning("SettingsButton on '" + Name() + "' has no Button; it cannot be tapped");
        return;
    }
    button->OnClick.Subscribe(this, &SettingsButton::OnSettingsButtonClicked);
    m_button = button;
}

void SettingsButton::OnDisable() {
    // Empty when OnEnable found no Button; there is then nothing to undo.
    if (Button* button = m_button.Get()) button->OnClick.Unsubscribe(this, &SettingsButton::OnSettingsButtonClicked);
    m_button.Reset();
}

}  // namespace quodra
