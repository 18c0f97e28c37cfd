// The UI's raycaster: the topmost element of the UiSystem's canvases (UiSystem::Raycast).
// Made by the UiSystem as the first raycaster of its event system.
#pragma once

#include "platform/ui/Raycaster.h"

namespace quodra {

class UiSystem;

class CanvasRaycaster final : public Raycaster {
public:
    // The UiSystem owns the event system that owns this raycaster, so it outlives it.
    explicit CanvasRaycaster(UiSystem& ui) : m_ui(ui) {}

    Hit Raycast(Vector2 screenPosition) override;
    bool IsUi() const override { return true; }
    // Lays the canvases out, so hits see this frame's rects.
    void BeginFrame() override;

private:
    UiSystem& m_ui;
};

}  // namespace quodra
