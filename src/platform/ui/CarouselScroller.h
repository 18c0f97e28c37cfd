// The motion of a horizontal snapping carousel, on the viewport object: a finger or the
// mouse drags the strip, it coasts when let go, and it snaps so that one item is centred.
// It only keeps a position (in items) and reports it; a CarouselView places the cards.
//
// - A press on the viewport or on anything under it (its cards are buttons) catches the
//   strip: a running coast, snap or scroll stops there.
// - While dragged, the position follows the pointer: a drag of m_itemSpacing local units
//   of this object's rect to the left moves one item forward. Without looping it stays
//   within 0..count-1; looping, it wraps (0 follows count-1).
// - Let go, it coasts with the pointer's speed over its last moves, slowing by
//   m_decelerationRate; under m_snapVelocity (at once without inertia, or when a coast
//   reaches an end) it snaps to the nearest item, and OnSelectionChanged reports that
//   item when the snap begins if it is not the one selected last. A press let go without
//   a drag snaps too.
// One pointer drives it at a time; other fingers are ignored until that one lets go.
// Everything moves on real (unscaled) time, in Update.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Vector.h"
#include "platform/tween/Ease.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IInitializePotentialDragHandler.h"
#include "platform/ui/IPointerDownHandler.h"

#include <functional>
#include <optional>
#include <vector>

namespace quodra {

class CarouselScroller : public Component,
                         public IPointerDownHandler,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    // --- configuration ---
    float m_itemSpacing = 600.0f;      // local units of this RectTransform (reference pixels) a drag
                                       // moves to go one item; a drag to the left moves forward
    bool m_draggable = true;           // false: pointers neither drag nor catch it
    bool m_inertia = true;
    float m_decelerationRate = 0.03f;  // fraction of the coasting speed kept after one second, 0-1
    float m_snapVelocity = 0.5f;       // items per second under which coasting ends in a snap
    float m_snapDuration = 0.3f;       // seconds
    Ease m_snapEase = Ease::OutCubic;

    Event<float> OnValueChanged;       // every change of Position()
    Event<int> OnSelectionChanged;     // each index a drag's snap goes to (wrapped into 0..count-1)

    // Clamps (or, looping, wraps) the position into range; 0 items: position 0.
    void SetTotalCount(int count);
    int TotalCount() const { return m_count; }
    // Looping, the position wraps (0 follows count-1); turning it off clamps.
    void SetLoop(bool loop);
    bool Loop() const { return m_loop; }
    // Items: 2.0 means item 2 is where the view centres. Within 0..count-1, or looping
    // within [0, count).
    float Position() const { return m_position; }

    // At once, stopping any drag or motion; raises OnValueChanged even when already there
    // (so a view can place itself), never OnSelectionChanged. The index is clamped, or
    // wrapped when looping, and becomes the one selected last.
    void JumpTo(int index);
    // Over `duration` real seconds with `ease`, the short way round when looping; stops any
    // drag, coast, snap or earlier scroll (whose onComplete is then never called); raises
    // OnValueChanged each step but never OnSelectionChanged (the caller chose the index).
    // 0 seconds jumps. onComplete runs once, when the position has arrived.
    void ScrollTo(int index, float duration, Ease ease, std::function<void()> onComplete = {});

    bool Dragging() const { return m_dragPointer.has_value(); }
    bool Scrolling() const { return m_motion != Motion::None; }  // a ScrollTo, a coast or a snap is running

    void OnPointerDown(const PointerEventData& event) override;
    void OnInitializePotentialDrag(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    enum class Motion { None, Coast, Eased };

    // The drag so far: real time and how far the position has travelled, in items.
    struct Sample {
        double time = 0.0;
        double travel = 0.0;
    };

    void Catch(int pointerId);
    void LetGo();
    void Stop();
    void Snap();
    void StartEased(float target, float duration, Ease ease, std::function<void()> onComplete);
    void StepCoast(float dt);
    void StepEased(float dt);
    bool SlowEnoughToSnap(float velocity) const;
    float Normalized(float position) const;
    void SetPosition(float position, bool always = false);
    int IndexOf(float position) const;
    float ItemsFor(Vector2 screenDelta) const;
    float ReleaseVelocity() const;

    int m_count = 0;
    bool m_loop = false;
    float m_position = 0.0f;
    int m_selected = 0;

    std::optional<int> m_dragPointer;  // the pointer dragging the strip
    std::optional<int> m_heldPointer;  // a press that caught the strip and may still become a drag
    double m_pressTime = 0.0;          // real seconds, of the held press
    Vector2 m_lastPointer;             // screen pixels, where the drag was last followed to
    std::vector<Sample> m_samples;

    Motion m_motion = Motion::None;
    float m_velocity = 0.0f;  // items per second, while coasting
    float m_from = 0.0f;      // eased motion: from and to, unwrapped
    float m_to = 0.0f;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    Ease m_ease = Ease::OutCubic;
    std::function<void()> m_onComplete;
};

}  // namespace quodra
