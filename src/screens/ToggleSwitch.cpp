/*
 * Holds an on/off state and moves a knob to match it. Taps and callers both go through
 * SetSelected, which stores the state, refreshes the knob and only then raises the event, so
 * listeners find the switch already updated. Start refreshes without raising anything.
 */
#include "screens/ToggleSwitch.h"

#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <utility>

namespace quodra {

void ToggleSwitch::Start() { Refresh(false); }

void ToggleSwitch::SetSelected(bool selected, bool animated) {
    m_selected = selected;
    Refresh(animated);
    OnToggleChanged.Raise(m_selected);
}

void ToggleSwitch::SetSprites(std::shared_ptr<const Sprite> on, std::shared_ptr<const Sprite> off) {
    m_SpriteON = std::move(on);
    m_SpriteOFF = std::move(off);
    if (m_foreground) m_foreground->SetSprite(m_selected ? m_SpriteON : m_SpriteOFF);
}

float ToggleSwitch::KnobPosition(bool selected) const {
    // Without a track or a knob there is nothing to measure, so both states give the margin.
    if (!selected || !m_background || !m_foreground) return m_foregroundMargin;
    const float knob = RectTransform::Of(m_foreground->GetGameObject()).SizeDelta().x;
    // With a track 200 wide, a knob of 60 and a margin of 5, on is 135 and off is 5; the knob's
    // right edge then stops at 195.
    return m_background->SizeDelta().x - knob - m_foregroundMargin;
}

void ToggleSwitch::OnPointerClick(const PointerEventData&) { SetSelected(!m_selected, true); }

void ToggleSwitch::Refresh(bool animated) {
    Image* knob = m_foreground.Get();
    // Without a knob only the drawing is skipped; SetSelected still stores the state and raises
    // its event.
    if (!knob) return;
    knob->SetSprite(m_selected ? m_SpriteON : m_SpriteOFF);
    RectTransform* rect = &RectTransform::Of(knob->GetGameObject());
    const float target = KnobPosition(m_selected);
    // A new change starts from where the knob is now, also halfway through a slide.
    m_slide.Kill();
    if (!animated) {
        rect->SetAnchoredPosition({target, rect->AnchoredPosition().y});
        return;
    }
    // On real time, as every screen animation: it slides also while the game is paused.
    m_slide = Tween::To(
                  rect, [rect] { return rect->AnchoredPosition().x; },
                  [rect](float x) { rect->SetAnchoredPosition({x, rect->AnchoredPosition().y}); }, target,
                  kSlideSeconds)
                  .SetClock(TweenClock::Real);
}

}  // namespace quodra
