// Shared set-up of the UI tests: a runtime with its UiSystem and one canvas, helpers to
// build elements, and the quads a frame draws.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TestRuntime.h"

#include <array>
#include <string>
#include <vector>

namespace quodra::testing {

// Sets the screen for one test and puts the default back afterwards.
class ScreenScope {
public:
    ScreenScope(int width, int height) {
        Screen::Set(width, height, 96.0f);
        Screen::SetSafeArea({0.0f, 0.0f, float(width), float(height)});
    }
    ~ScreenScope() {
        Screen::Set(1920, 1080, 96.0f);
        Screen::SetSafeArea({0.0f, 0.0f, 1920.0f, 1080.0f});
    }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;
};

struct Quad {
    std::array<Vector2, 4> corners;  // top-left, top-right, bottom-right, bottom-left (screen pixels)
    std::array<Vector2, 4> uvs;
    std::array<Color, 4> colors;
};

inline std::vector<Quad> Quads(const DrawList& list) {
    std::vector<Quad> quads;
    const auto& v = list.Vertices();
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        Quad q;
        for (std::size_t k = 0; k < 4; ++k) {
            q.corners[k] = v[i + k].position;
            q.uvs[k] = v[i + k].uv;
            q.colors[k] = v[i + k].color;
        }
        quads.push_back(q);
    }
    return quads;
}

// A runtime, its UiSystem and a 1920x1080 reference canvas.
class UiWorld {
public:
    UiWorld() : ui(runtime->Install<UiSystem>()) { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); }

    // An element under parent (the canvas when null) with the given anchors and size.
    GameObject* Element(const std::string& name, Transform* parent = nullptr, Vector2 anchorMin = {0.5f, 0.5f},
                        Vector2 anchorMax = {0.5f, 0.5f}, Vector2 sizeDelta = {100.0f, 100.0f},
                        Vector2 anchoredPosition = {}) {
        GameObject* object = GameObject::Create(name, parent ? parent : &canvas->GetTransform());
        RectTransform& rt = RectTransform::Of(*object);
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetSizeDelta(sizeDelta);
        rt.SetAnchoredPosition(anchoredPosition);
        return object;
    }

    // An element with a plain image, centred at a canvas position (bottom-left origin).
    Image* Box(const std::string& name, Vector2 center, Vector2 size, Transform* parent = nullptr) {
        GameObject* object = Element(name, parent, {0.0f, 0.0f}, {0.0f, 0.0f}, size, center);
        return object->AddComponent<Image>();
    }

    std::vector<Quad> Draw() {
        DrawList list;
        ui.Draw(list);
        return Quads(list);
    }

    TestRuntime runtime;
    UiSystem& ui;
    Canvas* canvas = nullptr;
};

}  // namespace quodra::testing
