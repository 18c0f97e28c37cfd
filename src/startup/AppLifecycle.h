// Feeds the app's pause and resume to the launch bookkeeping (AppToolkit). Its object
// survives scene loads from the moment the component is created.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class AppLifecycle : public Component {
protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandlePause();
    void HandleResume();
};

}  // namespace quodra
