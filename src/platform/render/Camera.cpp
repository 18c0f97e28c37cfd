/*
 * Converts between world units and target pixels for an orthographic camera, and picks the camera
 * that draws the screen. Both directions rest on PixelSize and PixelsPerUnit, so a change there
 * must keep WorldToPixels and ScreenToWorldPoint inverse to each other. Nothing is cached: target
 * size and transform are read again at each call.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra {

Camera* Camera::Main() {
    const Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? Main(*runtime) : nullptr;
}

Camera* Camera::Main(const Runtime& runtime) {
    Camera* first = nullptr;
    // Neither order nor enabled state is tested here; both rest on what FindObjectsOfType returns.
    for (Camera* camera : runtime.FindObjectsOfType<Camera>()) {
        if (camera->m_target) continue;
        if (camera->m_markedMain) return camera;
        if (!first) first = camera;
    }
    return first;
}

void Camera::SetOrthographicSize(float halfHeight) {
    // The negated comparison also refuses NaN. PixelsPerUnit divides by this size, so 0 must not
    // get in.
    if (!(halfHeight > 0.0f) || !std::isfinite(halfHeight)) {
        Log::Warning("Camera " + Name() + ": orthographic size " + std::to_string(halfHeight) +
                     " is not above 0; keeping " + std::to_string(m_orthographicSize));
        return;
    }
    m_orthographicSize = halfHeight;
}

Vector2 Camera::PixelSize() const {
    if (m_target) return {float(m_target->Width()), float(m_target->Height())};
    // A screen reported as 0 high would make the scale 0, and ScreenToWorldPoint divides by it.
    return {float(std::max(1, Screen::Width())), float(std::max(1, Screen::Height()))};
}

float Camera::PixelsPerUnit() const { return PixelSize().y / (2.0f * m_orthographicSize); }

Affine2 Camera::WorldToPixels() const {
    const Transform& t = GetTransform();
    const Vector2 size = PixelSize();
    const float ppu = PixelsPerUnit();
    // Applied right to left: camera to origin, undo its rotation, scale, then move the origin to
    // the target's centre. With a 1920 x 1080 target, half height 540 and no rotation, the scale
    // is 1 and a point 100 units right of the camera lands on (1060, 540).
    return Affine2::Translation(size * 0.5f) * Affine2::Scale(ppu, ppu) * Affine2::Rotation(-t.Rotation()) *
           Affine2::Translation(-t.Position().XY());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector2 p = WorldToPixels().Apply(world.XY());
    return {p.x, p.y, world.z - GetTransform().Position().z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Transform& t = GetTransform();
    const Vector3 position = t.Position();
    const Vector2 size = PixelSize();
    const float unitsPerPixel = 1.0f / PixelsPerUnit();
    const Vector2 offset = Affine2::Rotation(t.Rotation()).ApplyLinear((screen.XY() - size * 0.5f) * unitsPerPixel);
    return {position.x + offset.x, position.y + offset.y, position.z + screen.z};
}

}  // namespace quodra
