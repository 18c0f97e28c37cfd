// Delivers pointer events to UI components, once a frame, from the pointer states it is
// given (the UiSystem's feed, or a test directly):
// - down: to the nearest object at or above the topmost hit element with an
//   IPointerDownHandler; up: to the one with an IPointerUpHandler found at the down,
//   wherever the pointer is when it goes up;
// - click: when the pointer goes up over an element whose click handler is the one it
//   went down on;
// - drag: once the pointer has moved DragThreshold pixels from where it went down, begin,
//   then a drag each frame it moves, then end when it goes up or is lost. A drag taken
//   by another object than the pressed one (a scroll view over buttons) ends the press:
//   the pressed object gets its up and no click.
// A hit element under a non-interactable canvas group takes the pointer (the pointer is
// over the UI) but nothing reacts. Each finger is its own pointer; the first pointer of
// a frame is the primary one.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/ui/PointerState.h"

#include <span>
#include <vector>

namespace quodra {

class GameObject;
class UiSystem;

class EventSystem {
public:
    explicit EventSystem(UiSystem& ui);

    // The current runtime's, or null when it has no UiSystem.
    static EventSystem* Current();

    // One frame of pointers, the primary one first. A pointer missing from a frame it
    // was down in counts as canceled. Not to be called from inside a handler.
    void Process(std::span<const PointerState> pointers);
    void Process(const PointerState& pointer) { Process(std::span<const PointerState>(&pointer, 1)); }

    // Whether the primary pointer (or the given finger, or PointerState::MouseId) is over
    // an element that takes the pointer, at its position of the last frame processed.
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(int pointerId) const;

    // Screen pixels a pointer moves before a drag begins (default 10).
    float DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(float pixels);

private:
    struct Pointer {
        int id = 0;
        Vector2 position;
        Vector2 pressPosition;
        bool down = false;
        bool dragging = false;
        bool clickEligible = false;
        bool seen = false;
        Ref<GameObject> pressTarget;  // what the press counts as being on
        Ref<GameObject> upTarget;
        Ref<GameObject> clickTarget;
        Ref<GameObject> dragTarget;
    };

    Pointer& Track(const PointerState& state);
    const Pointer* Find(int id) const;
    void Press(Pointer& p, GameObject* hit);
    void Move(Pointer& p, Vector2 delta, GameObject* hit);
    void Release(Pointer& p, GameObject* hit, bool canceled);

    UiSystem& m_ui;
    std::vector<Pointer> m_pointers;
    int m_primaryId = PointerState::MouseId;
    bool m_hasPrimary = false;
    bool m_processing = false;
    float m_dragThreshold = 10.0f;
};

}  // namespace quodra
