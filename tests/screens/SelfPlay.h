// The real scenes set up as the game host sets them up for `--level WORLD/LEVEL [--autoplay]`
// in a 1920 x 1080 window: the pointer path (UI first, then the world's colliders), the
// level asked for and the self-playing player. Header-only, for the suites that link the
// scenes.
#pragma once

#include "frame/UIManager.h"
#include "gameplay/AutoPlayer.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiSystem.h"
#include "screens/GameView.h"
#include "startup/StartLevelRequest.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <memory>
#include <string>

namespace quodra::testing {

// The game screen of the loaded "Main", or null.
inline GameView* Game() {
    UIManager* views = UIManager::Instance();
    return views ? dynamic_cast<GameView*>(views->GetView(GameView::kViewId)) : nullptr;
}

inline void PreparePointerPath(TestRuntime& runtime) {
    Screen::Set(1920, 1080, 96.0f);
    runtime->FindOrInstall<InputSystem>().SetWindowSize(1920, 1080, 1920, 1080);
    runtime->FindOrInstall<PhysicsWorld2D>();
    UiSystem& ui = runtime->Install<UiSystem>(PointerInput::Read);
    ui.Events().AddRaycaster(std::make_shared<Physics2DRaycaster>(*runtime));
    // No window to draw in, but the stroke camera still paints its mask.
    runtime->Install<RenderSystem>();
}

// The level asked for at the start, played by nobody yet.
inline void PrepareLevel(TestRuntime& runtime, const std::string& level) {
    PreparePointerPath(runtime);
    runtime->Install<StartLevelRequest>(StartLevelRequest::FromText(level));
}

inline void PrepareSelfPlay(TestRuntime& runtime, const std::string& level) {
    PrepareLevel(runtime, level);
    runtime->Install<AutoplayRequest>();
}

}  // namespace quodra::testing
