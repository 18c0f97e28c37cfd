/*
 * Keeps one on/off flag and shows it through two children looked up once in Awake. SetSelected
 * writes the colour and position directly, while Toggle hands both to tweens. Either way the
 * running tweens are killed first, and the new state is raised through OnToggleChanged last. A
 * child that was not found is warned about in Awake, and its part of the display is then skipped.
 */
#include "services/ToggleButton.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/ChildPath.h"

namespace quodra {

void ToggleButton::Awake() {
    if (Transform* background = ChildPath::Find(GetTransform(), "Background"))
        m_background = background->GetGameObject().GetComponent<Image>();
    if (Transform* cursor = ChildPath::Find(GetTransform(), "Background/Cursor"))
        m_cursor = &RectTransform::Of(cursor->GetGameObject());
    if (!m_background) Log::Warning("[ToggleButton] '" + Name() + "' has no child \"Background\" with an Image");
    if (!m_cursor) Log::Warning("[ToggleButton] '" + Name() + "' has no child \"Background/Cursor\"");
    // Also raises OnToggleChanged(true), so a listener subscribed before Awake hears the initial
    // state.
    SetSelected(true);
}

void ToggleButton::SetSelected(bool selected) {
    m_selected = selected;
    // A tween left running would overwrite the values set below on its next step.
    StopAnimations();
    if (m_background) m_background->SetColor(selected ? m_colorEnabled : m_colorDisabled);
    if (m_cursor) m_cursor->SetAnchoredPosition(selected ? m_selectedPosition : m_unselectedPosition);
    OnToggleChanged.Raise(selected);
}

void ToggleButton::Toggle() {
    m_selected = !m_selected;
    StopAnimations();
    if (Image* image = m_background.Get()) {
        // The image is both the tween's target, by which StopAnimations finds it, and the raw
        // pointer the two lambdas use.
        Tween::To(
            image, [image] { return image->GetColor(); }, [image](Color c) { image->SetColor(c); },
            m_selected ? m_colorEnabled : m_colorDisabled, AnimationSeconds)
            .SetEase(Ease::OutCubic)
            .SetClock(TweenClock::Real);
    }
    if (RectTransform* cursor = m_cursor.Get()) {
        Tween::To(
            cursor, [cursor] { return cursor->AnchoredPosition(); },
            [cursor](Vector2 p) { cursor->SetAnchoredPosition(p); },
            m_selected ? m_selectedPosition : m_unselectedPosition, AnimationSeconds)
            .SetEase(Ease::OutCubic)
            .SetClock(TweenClock::Real);
    }
    // Raised as the animation begins, not when it ends; Selected() already gives the new state.
    OnToggleChanged.Raise(m_selected);
}

void ToggleButton::OnPointerClick(const PointerEventData&) { Toggle(); }

void ToggleButton::StopAnimations() {
    if (m_background) Tween::KillAll(m_background.Get());
    if (m_cursor) Tween::KillAll(m_cursor.Get());
}

}  // namespace quodra
