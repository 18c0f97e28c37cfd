// The UI of one Runtime: lays out, draws and hit-tests every active root Canvas, and runs
// the EventSystem once a frame (FramePhase::Input) on the pointers its feed reports. Its
// canvases are the event system's first raycaster; add others (the world's colliders,
// Physics2DRaycaster) with Events().AddRaycaster.
//
// A module of its Runtime (runtime.Install<UiSystem>(feed)). Register Draw as a render
// overlay; pass PointerInput::Read as the feed to take the pointer from the Input facade
// (install the input system first so that the feed reads the current frame). Without a
// feed, pointer frames come only from EventSystem::Process.
//
// Drawing order (and so hit order, topmost last): canvases by sorting order, then each
// canvas's hierarchy depth first, a parent before its children, children in order.
#pragma once

#include "platform/core/Runtime.h"
#include "platform/core/Vector.h"
#include "platform/ui/PointerState.h"

#include <functional>
#include <memory>
#include <vector>

namespace quodra {

class Canvas;
class DrawList;
class EventSystem;
class GameObject;

class UiSystem {
public:
    using PointerFeed = std::function<std::vector<PointerState>()>;

    explicit UiSystem(Runtime& runtime, PointerFeed feed = {});
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The current runtime's, or null when none is installed.
    static UiSystem* Current();

    // Lays out, then appends every active canvas to the list in drawing order.
    void Draw(DrawList& list);
    // Applies the layout groups and writes every element's Transform (see RectTransform).
    void UpdateLayout();

    // The topmost element under a screen position (pixels, bottom-left origin) whose
    // graphic is a raycast target and whose canvas groups block raycasts; interactable
    // tells whether its canvas groups let it react.
    struct Hit {
        GameObject* object = nullptr;
        bool interactable = false;
        explicit operator bool() const { return object != nullptr; }
    };
    Hit Raycast(Vector2 screenPosition);

    // Active root canvases in drawing order.
    std::vector<Canvas*> Canvases() const;

    EventSystem& Events() { return *m_events; }
    Runtime& GetRuntime() const { return m_runtime; }

private:
    Runtime& m_runtime;
    PointerFeed m_feed;
    std::unique_ptr<EventSystem> m_events;
};

}  // namespace quodra
