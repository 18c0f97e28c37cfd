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
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Physics2DRaycaster.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "screens/GameView.h"
#include "startup/StartLevelRequest.h"
#include "storage/PrefsScope.h"
#include "support/StartupScene.h"
#include "support/TestRuntime.h"

#include <memory>
#include <string>

namespace quodra::testing {

// The view the screens' manager holds as current, or null.
inline UIView* CurrentView() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

// That view is current and opened.
inline bool Showing(const char* id) {
    const UIView* view = CurrentView();
    return view && view->Id() == id && view->IsOpened();
}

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

// The real scenes on a test runtime, and a finger on their screen through the input
// system. A fixture derives from it and prepares the level it wants in its constructor.
struct ScreenFixture {
    ScreenFixture() = default;
    // The downloadable worlds fetched from there.
    explicit ScreenFixture(const std::string& contentUrl) : startup(runtime, false, contentUrl) {}
    // The preferences in a file, for what must be on disk at once.
    explicit ScreenFixture(PrefsScope::Kind prefsKind) : prefs(prefsKind) {}

    void Frames(int count) { RunUntil(runtime, [] { return false; }, count); }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    InputSystem& Input() { return runtime->FindOrInstall<InputSystem>(); }
    // Where the main camera shows a world point.
    Vector2 ScreenOf(Vector3 world) const {
        const Vector3 screen = Camera::Main()->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
    // The middle of a UI element.
    Vector2 ButtonOnScreen(GameObject& element) const {
        const auto corners = RectTransform::Of(element).CanvasCorners();
        return FindObjectOfType<Canvas>()->CanvasToScreen(
            {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
    }
    void Tap(Vector2 at) {
        Input().MouseDown(at);
        Frames(1);
        Input().MouseUp(at);
        Frames(1);
    }
    void TapButton(GameObject& element) { Tap(ButtonOnScreen(element)); }

    TestRuntime runtime;
    PrefsScope prefs;
    StartupScene startup{runtime};
};

}  // namespace quodra::testing
