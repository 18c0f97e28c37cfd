/*
 * Turns a progress fraction into the mask's right inset, and scrolls the content texture on its
 * own every frame. SetProgress owns the width animation in m_tween and ends the previous one
 * before it drives the inset again. Update touches only the texture coordinates, so the scrolling
 * goes on whatever the progress does.
 */
#include "screens/ProgressBar.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {

void ProgressBar::SetProgress(float progress, bool animated, float duration) {
    // Checked before the clamp below, because std::clamp lets a NaN through and it would end up in
    // the inset.
    if (!std::isfinite(progress)) {
        Log::Warning("ProgressBar on '" + Name() + "': progress " + NumberText(progress) +
                     " is not a number; the bar keeps its fill");
        return;
    }
    if (!m_container || !m_mask) {
        Log::Warning("ProgressBar on '" + Name() + "' has no " + (m_container ? "mask" : "container") +
                     "; it cannot show progress");
        return;
    }

    // With a container 400 wide, margins of 10 and progress 0.25, usable is 380 and filled 95. The
    // right inset becomes 10 + 285 = 295, which leaves 95 visible.
    const float usable = m_container->Size().x - m_leftMargin - m_rightMargin;
    const float filled = std::clamp(progress, 0.0f, 1.0f) * usable;
    const float shown = std::max(m_minWidth, filled);

    m_tween.Kill();
    m_tween = {};

    m_mask->SetLeftInset(m_leftMargin);
    const float target = m_rightMargin + (usable - shown);
    if (animated) {
        // The callbacks hold their own Ref and test it at each step, since the mask may go away
        // while the animation runs.
        const Ref<RectTransform> mask = m_mask;
        m_tween = Tween::To(
            mask.Get(), [mask] { return mask ? mask->RightInset() : 0.0f; },
            [mask](float inset) {
                if (mask) mask->SetRightInset(inset);
            },
            target, duration);
    } else {
        m_mask->SetRightInset(target);
    }
}

void ProgressBar::Start() {
    if (!m_contentImage) Log::Warning("ProgressBar on '" + Name() + "' has no content image; its texture does not scroll");
}

void ProgressBar::Update() {
    m_offset += m_animatedScroll * static_cast<float>(Time::DeltaTime());
    if (!m_contentImage) return;
    UiRect uv = m_contentImage->UvRect();
    uv.x = m_offset.x;
    uv.y = m_offset.y;
    m_contentImage->SetUvRect(uv);
}

}  // namespace quodra
