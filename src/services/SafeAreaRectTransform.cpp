/*
 * Compares the current safe area and screen size with the last ones seen on each refresh, and only
 * a difference leads to ApplySafeArea, which has SafeAreaFit set the anchors. The values are
 * stored whether or not the fit succeeds, so a refused area is tried again only when something
 * differs from what was stored. A successful fit rearms the warning.
 */
#include "services/SafeAreaRectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeAreaFit.h"

#include <string>

namespace quodra {

SafeAreaRectTransform::Orientation SafeAreaRectTransform::OrientationOf(int screenWidth, int screenHeight) {
    return screenWidth >= screenHeight ? Orientation::Landscape : Orientation::Portrait;
}

RectTransform& SafeAreaRectTransform::Panel() {
    // Looked up on first use, then kept.
    if (!m_panel) m_panel = &RectTransform::Of(GetGameObject());
    return *m_panel;
}

void SafeAreaRectTransform::Refresh() {
    const SafeArea area = Screen::GetSafeArea();
    const int width = Screen::Width();
    const int height = Screen::Height();
    const Orientation orientation = OrientationOf(width, height);
    if (area == m_lastSafeArea && width == m_lastScreenWidth && height == m_lastScreenHeight &&
        orientation == m_lastOrientation)
        return;
    // ApplySafeArea stores the area itself, so after a direct call with some other area the next
    // Refresh sees a difference and applies the screen's own again.
    m_lastScreenWidth = width;
    m_lastScreenHeight = height;
    m_lastOrientation = orientation;
    ApplySafeArea(area, width, height);
}

bool SafeAreaRectTransform::ApplySafeArea(SafeArea area, int screenWidth, int screenHeight) {
    m_lastSafeArea = area;
    if (SafeAreaFit::Apply(Panel(), area, screenWidth, screenHeight)) {
        m_refusalLogged = false;
        return true;
    }
    // A NaN area differs from itself, so it comes back every frame: say it once.
    if (!m_refusalLogged) {
        Log::Warning("[SafeArea] '" + Name() + "' keeps its anchors: safe area (" + NumberText(area.x) + ", " +
                     NumberText(area.y) + ", " + NumberText(area.width) + ", " + NumberText(area.height) +
                     ") does not fit a " + std::to_string(screenWidth) + "x" + std::to_string(screenHeight) +
                     " screen");
        m_refusalLogged = true;
    }
    return false;
}

}  // namespace quodra
