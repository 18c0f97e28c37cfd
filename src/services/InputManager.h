// Gesture input: turns the first finger of each frame into press, tap, swipe and hold
// events for whoever listens (the level selection screen changes world on a swipe).
// Positions are screen pixels with the origin at the bottom-left, y upwards.
//
// Events are raised from Update, in this order: on a press tap-down then hold-start; on
// each frame the finger stays down hold-move; on the release hold-stop, then the swipe
// (its travel, then its direction), then the tap.
#pragma once

#include "base/SingletonMB.h"
#include "platform/core/Event.h"
#include "platform/core/Vector.h"
#include "services/HoldType.h"

namespace quodra {

class InputManager : public SingletonMB<InputManager> {
public:
    Event<Vector2> OnInputSwipeEvent;  // pixels: finger travel, release minus press
    Event<> OnInputSwipeLeft;
    Event<> OnInputSwipeRight;
    Event<> OnInputSwipeUp;
    Event<> OnInputSwipeDown;
    Event<Vector2> OnInputTapDownEvent;    // pixels: the press position
    Event<Vector2> OnInputTapEvent;        // pixels: the press position, not the release's
    Event<Vector2> OnInputHoldStartEvent;  // pixels: the press position
    Event<Vector2> OnInputHoldMoveEvent;   // the hold value, as m_holdType says
    Event<Vector2> OnInputHoldStopEvent;   // the hold value at the release

    // True from a press until its release.
    bool IsDown() const { return m_tapDown; }

    // --- configuration ---
    bool m_tapEnabled = true;             // tap-down and tap events
    float m_maxTapTime = 0.5f;            // seconds: longest press that is still a tap
    float m_maxTapDistance = 10.0f;       // pixels: farthest the release may be from the press
    bool m_swipeEnabled = true;           // swipe events
    bool m_swipeXEnabled = true;          // left and right are decided
    bool m_swipeYEnabled = true;          // up and down are decided
    float m_minSwipeAmplitude = 100.0f;   // pixels: shortest travel that is a swipe
    float m_maxSwipeTime = 2.0f;          // seconds: longest press that is still a swipe
    bool m_holdEnabled = false;           // hold start, move and stop events
    HoldType m_holdType = HoldType::DeltaFromPrevious;
    float m_maxDistanceFromVirtualStick = 50.0f;  // pixels: the virtual joystick's radius

protected:
    void Update() override;

private:
    void ButtonDown(Vector3 position);
    void ButtonHold(Vector3 position);
    void ButtonUp(Vector3 position);
    // With no touch, the left mouse button acts as the finger.
    void FollowMouse();
    bool m_mouseDown = false;

    Vector2 HoldValue(Vector3 position);
    Vector2 VirtualStickValue(Vector3 position);
    void ResolveSwipe(Vector3 travel, double elapsed);
    void ResolveTap(Vector3 travel, double elapsed);

    // Pixels, z always 0.
    Vector3 m_touchStartPosition;
    Vector3 m_touchPreviousPosition;
    Vector3 m_virtualStickPosition;
    bool m_tapDown = false;
    double m_tapTime = 0.0;  // game seconds when the press began

    float m_reportedStickRadius = 0.0f;  // the bad radius last warned about
    bool m_stickRadiusReported = false;
};

}  // namespace quodra
