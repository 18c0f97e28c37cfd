/*
 * Sets the raw image's texture width to a whole number of tiles for the current screen width.
 * Awake finds the image, Start tiles it once, and Update tiles again when the width differs from
 * the last one it recorded.
 */
#include "screens/TiledBackground.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RawImage.h"

#include <cmath>

namespace quodra {

float TiledBackground::RoundHalfToEven(float value) {
    const float nearest = std::round(value);  // halves away from zero
    // Only exact halves that rounded to an odd number are moved back: 2.5 rounds to 3 and becomes
    // 2, while 3.5 rounds to 4 and stays.
    if (std::fabs(value - std::trunc(value)) == 0.5f && std::fmod(nearest, 2.0f) != 0.0f)
        return nearest - std::copysign(1.0f, value);
    return nearest;
}

void TiledBackground::Awake() {
    m_patternImage = GetComponent<RawImage>();
    if (!m_patternImage) Log::Warning("TiledBackground on '" + Name() + "' has no RawImage; nothing is tiled");
}

void TiledBackground::Start() { ApplyTiling(); }

void TiledBackground::Update() {
    const float width = static_cast<float>(Screen::Width());
    if (width == m_lastWidth) return;
    Log::Info("Refresh UV: " + NumberText(Screen::Dpi()));
    ApplyTiling();
    m_lastWidth = width;
}

void TiledBackground::ApplyTiling() {
    if (!m_patternImage) return;
    UiRect uv = m_patternImage->UvRect();
    // At the default ratio a screen 1080 pixels wide gives about 8.96, so 9 tiles.
    uv.width = RoundHalfToEven(m_ratio * static_cast<float>(Screen::Width()));
    m_patternImage->SetUvRect(uv);
}

}  // namespace quodra
