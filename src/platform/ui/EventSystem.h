// Delivers pointer events to UI elements and world objects, once a frame, from the
// pointer states it is given (the UiSystem's feed, or a test directly). What is under a
// pointer comes from the raycasters, asked in the order they were added: the UiSystem's
// canvases first (CanvasRaycaster), then whatever else was added (Physics2DRaycaster for
// the world's colliders); the first that hits something takes the pointer.
// - down: to the nearest object at or above the hit object with an
//   IPointerDownHandler; up: to the one with an IPointerUpHandler found at the down,
//   wherever the pointer is when it goes up;
// - potential drag: at the down, after it, to the object that would take a drag, if it
//   has IInitializePotentialDragHandler components (a scroller stops its coast);
// - click: when the pointer goes up over an object whose click handler is the one it
//   went down on;
// - drag: once the pointer has moved DragThreshold pixels from where it went down, begin,
//   then a drag each frame it moves, then end when it goes up or is lost. A drag taken
//   by another object than the pressed one (a scroll view over buttons) ends the press:
//   the pressed object gets its up and no click.
// A hit element under a non-interactable canvas group takes the pointer (the pointer is
// over the UI) but nothing reacts; a world hit is never "over the UI". Each finger is
// its own pointer; the first pointer of a frame is the primary one.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector.h"
#include "platform/ui/PointerState.h"
#include "platform/ui/Raycaster.h"

#include <memory>
#include <span>
#include <vector>

namespace quodra {

class GameObject;

class EventSystem {
public:
    // Without raycasters nothing is ever hit (the UiSystem adds its own at once).
    EventSystem() = default;

    // The current runtime's, or null when it has no UiSystem.
    static EventSystem* Current();

    // Appends a raycaster, asked after those added before it. Returns it.
    Raycaster& AddRaycaster(std::shared_ptr<Raycaster> raycaster);
    // A frame being processed keeps asking the raycasters it started with.
    void RemoveRaycaster(const Raycaster& raycaster);
    const std::vector<std::shared_ptr<Raycaster>>& Raycasters() const { return m_raycasters; }

    // What the raycasters find under a screen position (pixels, bottom-left origin): the
    // first raycaster's hit that has one, and whether it is a UI element.
    struct Hit {
        GameObject* object = nullptr;
        bool interactable = false;
        bool ui = false;
        explicit operator bool() const { return object != nullptr; }
    };
    Hit Raycast(Vector2 screenPosition) const;

    // One frame of pointers, the primary one first. A pointer missing from a frame it
    // was down in counts as canceled. Not to be called from inside a handler.
    void Process(std::span<const PointerState> pointers);
    void Process(const PointerState& pointer) { Process(std::span<const PointerState>(&pointer, 1)); }

    // Whether the primary pointer (or the given finger, or PointerState::MouseId) is over
    // a UI element that takes the pointer, at its position of the last frame processed.
    // World objects under it do not count.
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(int pointerId) const;
    // The primary pointer, or else the first touch, over such an element: a tap meant for
    // the screen's controls rather than for the world behind them.
    bool IsTouchingUI() const;

    // Whether that pointer (a finger id or PointerState::MouseId) is down: pressed and
    // neither up nor lost, as of the last frame processed.
    bool IsPointerDown(int pointerId) const;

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

    static Hit Raycast(const std::vector<std::shared_ptr<Raycaster>>& raycasters, Vector2 screenPosition);

    std::vector<std::shared_ptr<Raycaster>> m_raycasters;
    std::vector<Pointer> m_pointers;
    int m_primaryId = PointerState::MouseId;
    bool m_hasPrimary = false;
    bool m_processing = false;
    float m_dragThreshold = 10.0f;
};

}  // namespace quodra
