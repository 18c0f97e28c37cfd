// A large on/off switch: a knob that slides between the two ends of its track and shows
// one picture when on and another when off. A tap anywhere on the switch flips it. The
// knob is a child of the track, anchored and pivoted at the track's left middle, so its
// anchored x is its distance from the track's left end.
//
// Every SetSelected raises OnToggleChanged, also when the value stays the same.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"
#include "platform/ui/IPointerClickHandler.h"

#include <memory>

namespace quodra {

class Image;
class RectTransform;
class Sprite;

class ToggleSwitch : public Component, public IPointerClickHandler {
public:
    static constexpr float kSlideSeconds = 0.2f;  // real time: the slide of an animated change

    // Raised with the new state by every SetSelected and every tap.
    Event<bool> OnToggleChanged;

    // Configuration.
    Ref<Image> m_foreground;       // the knob
    Ref<RectTransform> m_background;  // the track
    std::shared_ptr<const Sprite> m_SpriteON;   // the knob's picture when on
    std::shared_ptr<const Sprite> m_SpriteOFF;  // and when off
    float m_foregroundMargin = 0.0f;  // canvas units between the knob and the track's end

    bool Selected() const { return m_selected; }
    // Stores the state, shows it (the knob sliding when animated, else placed at once,
    // its y kept) and raises OnToggleChanged.
    void SetSelected(bool selected, bool animated);
    // The knob's pictures when they arrive after the switch was made; the knob shows the
    // one of its state at once.
    void SetSprites(std::shared_ptr<const Sprite> on, std::shared_ptr<const Sprite> off);
    // The knob's anchored x for a state: the track's width less the knob's and the margin
    // when on, the margin when off (widths are the size deltas).
    float KnobPosition(bool selected) const;
    // Whether the knob is still sliding.
    bool Sliding() const { return m_slide.IsActive(); }

    void OnPointerClick(const PointerEventData& event) override;

protected:
    void Start() override;

private:
    void Refresh(bool animated);

    Tween m_slide;
    bool m_selected = false;
};

}  // namespace quodra
