// Keeps a UI panel inside the screen's safe area (clear of notches and rounded corners):
// whenever the safe area, the screen size or the orientation changes, the panel's
// anchors become the safe area's fractions of the screen. The panel is this object's
// RectTransform; under a full-screen parent and with zero offsets it covers exactly the
// safe area.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Screen.h"

namespace quodra {

class RectTransform;

class SafeAreaRectTransform : public Component {
public:
    // AutoRotation is never measured: it only makes the first check apply.
    enum class Orientation { AutoRotation, Portrait, Landscape };

    // Landscape when the screen is at least as wide as it is high. Desktop windows have
    // no rotation sensor, so the shape of the screen stands for it.
    static Orientation OrientationOf(int screenWidth, int screenHeight);

    // Remembers area and sets the panel's anchors to its fractions of the screen (pixels).
    // False, leaving the panel as it is, when the screen has no positive size or an
    // anchor would be negative or not a number.
    bool ApplySafeArea(SafeArea area, int screenWidth, int screenHeight);

protected:
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
    RectTransform& Panel();

    Ref<RectTransform> m_panel;
    SafeArea m_lastSafeArea{0.0f, 0.0f, 0.0f, 0.0f};
    int m_lastScreenWidth = 0;
    int m_lastScreenHeight = 0;
    Orientation m_lastOrientation = Orientation::AutoRotation;
    bool m_refusalLogged = false;
};

}  // namespace quodra
