#include "services/InputManager.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {
namespace {

// Offsets shorter than this have no direction.
constexpr float kMinDirectionLength = 0.00001f;

float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

}  // namespace

void InputManager::Update() {
    const std::vector<Touch>& touches = Input::Touches();
    if (touches.empty()) {
        FollowMouse();
        return;
    }
    // Only the first finger makes gestures; the others are ignored.
    const Touch first = touches.front();
    const Vector3 position{first.position};
    switch (first.phase) {
        case TouchPhase::Began: ButtonDown(position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: ButtonHold(position); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: ButtonUp(position); break;
    }
}

void InputManager::FollowMouse() {
    // With no touch the primary pointer is the mouse: on desktop it swipes and taps like
    // a finger. Only a press seen here is followed to its release.
    const Vector3 position{Input::PointerPosition()};
    if (Input::PointerPressed()) {
        m_mouseDown = true;
        ButtonDown(position);
    }
    if (!m_mouseDown) return;
    if (Input::PointerHeld()) {
        ButtonHold(position);
    } else if (Input::PointerReleased()) {
        m_mouseDown = false;
        ButtonUp(position);
    }
}

void InputManager::ButtonDown(Vector3 position) {
    // A new press restarts the gesture even if the last one never saw its release.
    m_virtualStickPosition = position;
    m_touchStartPosition = position;
    m_touchPreviousPosition = position;
    m_tapDown = true;
    m_tapTime = Time::GameTime();
    if (m_tapEnabled) OnInputTapDownEvent.Raise(position.XY());
    if (m_holdEnabled) OnInputHoldStartEvent.Raise(position.XY());
}

void InputManager::ButtonHold(Vector3 position) {
    if (m_holdEnabled) OnInputHoldMoveEvent.Raise(HoldValue(position));
    // After the event, so the next frame's delta is measured from this one.
    m_touchPreviousPosition = position;
}

void InputManager::ButtonUp(Vector3 position) {
    // A finger that went down before this component was listening makes no gesture.
    if (!m_tapDown) return;
    if (m_holdEnabled) OnInputHoldStopEvent.Raise(HoldValue(position));
    const Vector3 travel = position - m_touchStartPosition;
    const double elapsed = Time::GameTime() - m_tapTime;
    ResolveSwipe(travel, elapsed);
    ResolveTap(travel, elapsed);
    m_tapDown = false;
}

Vector2 InputManager::HoldValue(Vector3 position) {
    switch (m_holdType) {
        case HoldType::DeltaFromStart: return (position - m_touchStartPosition).XY();
        case HoldType::DeltaFromPrevious: return (position - m_touchPreviousPosition).XY();
        case HoldType::VirtualStick: return VirtualStickValue(position);
        case HoldType::ScreenPosition: break;
    }
    return position.XY();
}

Vector2 InputManager::VirtualStickValue(Vector3 position) {
    const float radius = m_maxDistanceFromVirtualStick;
    const Vector3 offset = position - m_virtualStickPosition;
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        if (!m_stickRadiusReported || m_reportedStickRadius != radius) {
            Log::Warning("InputManager: m_maxDistanceFromVirtualStick " + std::to_string(radius) +
                         " is not a positive number of pixels; the virtual stick reads full deflection");
            m_reportedStickRadius = radius;
            m_stickRadiusReported = true;
        }
        // The limit of a stick too small to measure: full tilt towards the finger, which
        // drags the centre along.
        m_virtualStickPosition = position;
        return {Sign(offset.x), Sign(offset.y)};
    }
    m_stickRadiusReported = false;

    // Read before the centre moves, so pulling past the rim reads full tilt.
    const Vector2 value{std::clamp(offset.x / radius, -1.0f, 1.0f), std::clamp(offset.y / radius, -1.0f, 1.0f)};
    const float distance = offset.Length();
    if (distance > radius) {
        // The centre trails the finger at the rim, so moving back reverses the reading at once.
        const Vector3 towardsCentre = distance > kMinDirectionLength ? -offset / distance : Vector3{};
        m_virtualStickPosition = position + towardsCentre * radius;
    }
    return value;
}

void InputManager::ResolveSwipe(Vector3 travel, double elapsed) {
    if (!m_swipeEnabled) return;
    if (travel.Length() < m_minSwipeAmplitude) return;
    if (elapsed > static_cast<double>(m_maxSwipeTime)) return;
    OnInputSwipeEvent.Raise(travel.XY());

    // Ties go horizontal; once horizontal is chosen, vertical is not tried.
    if (m_swipeXEnabled && (!m_swipeYEnabled || std::abs(travel.x) >= std::abs(travel.y))) {
        if (Vector2{travel.x, travel.z}.Length() < m_minSwipeAmplitude) return;
        if (travel.x < 0.0f)
            OnInputSwipeLeft.Raise();
        else
            OnInputSwipeRight.Raise();
    } else if (m_swipeYEnabled) {
        if (Vector2{travel.y, travel.z}.Length() < m_minSwipeAmplitude) return;
        if (travel.y < 0.0f)
            OnInputSwipeDown.Raise();
        else
            OnInputSwipeUp.Raise();
    }
}

void InputManager::ResolveTap(Vector3 travel, double elapsed) {
    if (!m_tapEnabled) return;
    if (travel.Length() > m_maxTapDistance) return;
    if (elapsed > static_cast<double>(m_maxTapTime)) return;
    OnInputTapEvent.Raise(m_touchStartPosition.XY());
}

}  // namespace quodra
