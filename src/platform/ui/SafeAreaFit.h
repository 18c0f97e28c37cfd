// Fits a UI panel to the screen's safe area (the part free of notches and rounded
// corners): the panel's anchors become the safe area's fractions of the screen, so a
// panel with zero offsets under a full-screen parent covers exactly the safe area.
#pragma once

#include "platform/core/Vector.h"
#include "platform/render/Screen.h"

#include <optional>

namespace quodra {

class RectTransform;

class SafeAreaFit {
public:
    struct Anchors {
        Vector2 min;
        Vector2 max;
        bool operator==(const Anchors&) const = default;
    };

    // The anchors for a safe area (pixels, bottom-left origin) on a screen of that size;
    // nothing when the screen has no positive size or an anchor would be negative or
    // not a number.
    static std::optional<Anchors> AnchorsFor(SafeArea area, int screenWidth, int screenHeight);

    // Sets the panel's anchors; false, leaving the panel unchanged, when AnchorsFor gives
    // nothing. The second form uses the current Screen.
    static bool Apply(RectTransform& panel, SafeArea area, int screenWidth, int screenHeight);
    static bool Apply(RectTransform& panel);
};

}  // namespace quodra
