// The framework's settings button: a tap on the Button of the same object opens the
// view "settings" over the current one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quodra {

class Button;

class SettingsButton : public Component {
public:
    // Opens "settings" additively through the UIManager, with no parameter.
    void OnSettingsButtonClicked();

protected:
    // Listens to the Button's taps only while active.
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Button> m_button;  // the one listened to
};

}  // namespace quodra
