// Shared set-up of the widget tests: a headless runtime with a 1920x1080 reference canvas,
// elements built under it as the scene builder lays them out, and the screen put back
// after a test changes it.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/TestRuntime.h"

#include <string>

namespace quodra::testing {

// Steps that land exactly on the widgets' timings.
inline constexpr double kStep = 0.05;

inline int FramesFor(double seconds) { return static_cast<int>(seconds / kStep + 0.5); }

class ScreenScope {
public:
    ScreenScope(int width, int height, float dpi) { Screen::Set(width, height, dpi); }
    ~ScreenScope() { Screen::Set(1920, 1080, 96.0f); }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;
};

class WidgetScene {
public:
    WidgetScene() { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); }

    // An element under parent (the canvas when null).
    RectTransform& Element(const std::string& name, Transform* parent = nullptr, Vector2 anchorMin = {0.5f, 0.5f},
                           Vector2 anchorMax = {0.5f, 0.5f}, Vector2 sizeDelta = {100.0f, 100.0f}) {
        GameObject* object = GameObject::Create(name, parent ? parent : &canvas->GetTransform());
        RectTransform& rt = RectTransform::Of(*object);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetSizeDelta(sizeDelta);
        return rt;
    }

    // An element filling its parent.
    RectTransform& Stretched(const std::string& name, Transform& parent) {
        return Element(name, &parent, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f});
    }

    void Step(int frames = 1) { runtime.Step(frames, kStep); }
    void StepSeconds(double seconds) { Step(FramesFor(seconds)); }

    TestRuntime runtime;
    Canvas* canvas = nullptr;
};

}  // namespace quodra::testing
