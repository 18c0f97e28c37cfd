// Mission one of a level, dot-to-dot: the dotted outline fades in tinted with the world's
// colour, then a chip waits on the first waypoint. Each tap on the chip drops a dot (from
// the Pool, id "child_Dot") where it stood, fades in the line joining the previous dot to
// the new one and hops the chip on. One tap after the last line the mission raises
// OnEndMission; a second later it clears its dots and lines and leaves the outline white.
//
// States: Idle (front layer hidden) -> Setup -> Revealing (0.5 s) -> Waiting for tap <->
// Pressing (0.3 s, taps ignored) -> Ended (clean-up 1 s later). Reset leads to Idle from
// anywhere and stops every tween and routine this mission started.
#pragma once

#include "content/LevelContent.h"
#include "frame/Poolable.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/tween/Timeline.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quodra {

class GameObject;
class SpriteRenderer;

class MissionOne : public Component {
public:
    static constexpr std::string_view kDotPoolId = "child_Dot";
    static constexpr std::string_view kImagePartTag = "child_";  // names of what clean-up removes
    static constexpr float kFadeInTime = 0.6f;                   // seconds, a line image's full fade
    static constexpr float kRevealTime = 0.5f;                   // seconds, the outline's fade and scale
    static constexpr float kPressTime = 0.3f;                    // seconds, the chip's press animation
    static constexpr double kCleanUpDelay = 1.0;                 // game seconds after the end event

    // Configuration (scene): the dotted outline; the layer that receives dots and lines
    // (a descendant of this object); the chip object (hidden, shown, moved: it carries
    // the tap, e.g. a ChipTap bound to ButtonPressed); the chip's picture, whose
    // transform every chip scale animation moves.
    Ref<SpriteRenderer> m_imageBackSprite;
    Ref<GameObject> m_imageFront;
    Ref<GameObject> m_button;
    Ref<SpriteRenderer> m_buttonSprite;
    int m_lineSortingOrder = 1;  // the line images' renderers: above the outline, under the dots

    // Raised once per level, on the tap that places the last dot, before the clean-up
    // (bound in the scene to Missions::NextMission(1)).
    Event<> OnEndMission;

    // Starts the mission on level; color is the world's tint (dots take it whole, lines
    // its red, green and blue), transparency the outline's starting alpha (0-1). From any
    // state: a press or clean-up still to come from an earlier run is dropped (its dots and
    // lines stay until Reset).
    void Setup(std::shared_ptr<const LevelContent> level, Color color, float transparency);
    // The chip was tapped. Ignored while the press animation runs, before the chip is
    // shown and after the last dot.
    void ButtonPressed();
    // Stops this mission's tweens and routines, gives its dots back to the pool, removes
    // its line images, clears the outline and chip pictures, hides the chip and the layer.
    void Reset();

    // --- state ---
    std::int32_t ButtonPressedAmount() const { return m_buttonPressedAmount; }  // dots placed
    bool CanPress() const { return m_canPress; }
    std::int32_t ImageNumber() const { return m_imageNumber; }  // line images made, all levels
    const std::vector<Vector3>& PositionOfButton() const { return m_positionOfButton; }
    Color TintColor() const { return m_color; }

private:
    void RevealOutline();
    void PlaceChip();
    void TestForEnd();
    void PressStep();
    void PutDot();
    void ShowNextLineImage();
    Routine FadeIn(Ref<SpriteRenderer> renderer);
    Routine CleanUp();
    void ReturnDots();
    void RemoveImageParts();
    void RemovePoofs();
    void KillChipAnimations();
    void SetChipShown(bool shown);
    Transform* ChipPicture() const;

    std::shared_ptr<const LevelContent> m_levelContent;
    std::vector<Vector3> m_positionOfButton;
    Color m_color = Color::White();
    std::int32_t m_buttonPressedAmount = 0;
    bool m_canPress = true;
    bool m_ended = false;
    std::int32_t m_imageNumber = 0;  // never reset: object names keep counting across levels
    Timeline m_dotAnimApparition;
    Timeline m_dotAnimBounce;
    Tween m_pressTween;
    std::vector<Ref<Poolable>> m_dots;  // handed out by the pool, not yet given back
    std::vector<Ref<GameObject>> m_poofs;  // the taps' bursts, gone by themselves when played
};

}  // namespace quodra
