// Keeps the engine's own reporting off: its class-wide start-up hook, run once before the
// first scene loads, switches every EngineReporting switch to its private side (analytics
// service off, device statistics off, no start on launch, user tracking limited,
// performance reporting off). The component itself has no fields and does nothing; a
// scene may hold one to show where the hook belongs.
#pragma once

#include "platform/core/Component.h"

namespace quodra {

class EngineAnalyticsDisabler : public Component {
public:
    // Registers the hook with StartupHooks::Process(); once however often it is called.
    // Call it before the host loads the first scene.
    static void RegisterStartupHook();
    // What the hook does.
    static void BeforeFirstSceneLoad();
};

}  // namespace quodra
