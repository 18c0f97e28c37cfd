// A horizontal fill bar (the download bar of the world carousel): a mask rectangle whose
// edge insets reveal the part of the container that is filled, over a texture that
// scrolls by itself so the bar looks alive even while the progress stands still.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/tween/Tween.h"

namespace quodra {

class RawImage;
class RectTransform;

class ProgressBar : public Component {
public:
    // progress: 0-1 (clamped); the fill never gets narrower than m_minWidth. Animated, the
    // right edge moves over `duration` seconds from where it is now, replacing any move
    // still running.
    void SetProgress(float progress, bool animated, float duration);

    // Texture coordinates the content image is scrolled to.
    Vector2 Offset() const { return m_offset; }
    // The running width animation; empty or inactive when there is none.
    const Tween& WidthTween() const { return m_tween; }

    // Configuration.
    Ref<RectTransform> m_mask;          // the visible part; its left and right insets are driven here
    Ref<RawImage> m_contentImage;       // the bar's texture, scrolled continuously
    Ref<RectTransform> m_container;     // the full bar area whose width is measured
    float m_leftMargin = 0.0f;          // canvas units, fill inset inside the container
    float m_rightMargin = 0.0f;         // canvas units
    float m_minWidth = 0.0f;            // canvas units
    Vector2 m_animatedScroll;           // texture coordinates per second

protected:
    void Start() override;
    void Update() override;

private:
    Tween m_tween;
    Vector2 m_offset;
};

}  // namespace quodra
