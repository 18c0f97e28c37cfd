/*
 * Divides a pixel rectangle by the screen size to get anchor fractions and hands them to the panel
 * only if they pass the checks.
 */
#include "platform/ui/SafeAreaFit.h"

#include "platform/ui/RectTransform.h"

#include <cmath>

namespace quodra {

std::optional<SafeAreaFit::Anchors> SafeAreaFit::AnchorsFor(SafeArea area, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return std::nullopt;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    // Safe area y 60, height 1900 on a 2000-pixel-high screen gives anchors 0.03 and 0.98.
    const Anchors anchors{{area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h}};
    // The negated comparison also rejects NaN; fractions above 1 pass.
    for (float v : {anchors.min.x, anchors.min.y, anchors.max.x, anchors.max.y})
        if (!(v >= 0.0f) || !std::isfinite(v)) return std::nullopt;
    return anchors;
}

bool SafeAreaFit::Apply(RectTransform& panel, SafeArea area, int screenWidth, int screenHeight) {
    const std::optional<Anchors> anchors = AnchorsFor(area, screenWidth, screenHeight);
    if (!anchors) return false;
    panel.SetAnchors(anchors->min, anchors->max);
    return true;
}

bool SafeAreaFit::Apply(RectTransform& panel) {
    return Apply(panel, Screen::GetSafeArea(), Screen::Width(), Screen::Height());
}

}  // namespace quodra
