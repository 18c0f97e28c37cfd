/*
 * Recomputes the framing at start and on each update, so a resize or a moved stage is picked up
 * without an event. Frame centres the camera on the object, then passes one half height to both
 * the camera and the backdrop, so the two agree on the view. Setters are called only when a value
 * differs.
 */
#include "gameplay/StageFraming.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

namespace quodra {

namespace {

float Aspect(int width, int height) {
    return static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, height));
}

}  // namespace

float StageFraming::HalfHeightFor(Vector2 visible, int screenWidth, int screenHeight) {
    // With 15 x 11.5 visible, a 1920x1080 screen gives max(5.75, 7.5 / 1.78 = 4.22) = 5.75; a
    // 1080x1920 one gives 7.5 / 0.5625 = 13.33, set by the width.
    return std::max(visible.y * 0.5f, visible.x * 0.5f / Aspect(screenWidth, screenHeight));
}

float StageFraming::BackdropScaleFor(Vector2 backdrop, float halfHeight, int screenWidth, int screenHeight) {
    if (backdrop.x <= 0.0f || backdrop.y <= 0.0f) return 1.0f;
    const float viewHeight = 2.0f * halfHeight;
    const float viewWidth = viewHeight * Aspect(screenWidth, screenHeight);
    return std::max({1.0f, viewWidth / backdrop.x, viewHeight / backdrop.y});
}

void StageFraming::Frame() {
    if (!m_camera) return;
    const Vector3 centre = GetTransform().Position();
    Transform& camera = m_camera->GetTransform();
    const Vector3 at = camera.Position();
    // The camera keeps its own z; only x and y follow the stage.
    if (at.x != centre.x || at.y != centre.y) camera.SetPosition({centre.x, centre.y, at.z});
    const float halfHeight = HalfHeightFor(m_visible, Screen::Width(), Screen::Height());
    if (m_camera->OrthographicSize() != halfHeight) m_camera->SetOrthographicSize(halfHeight);
    CoverWithBackdrop(halfHeight);
}

void StageFraming::CoverWithBackdrop(float halfHeight) {
    if (!m_backdrop || !m_backdrop->GetSprite()) return;
    const float scale = BackdropScaleFor(m_backdrop->GetSprite()->Size(), halfHeight, Screen::Width(), Screen::Height());
    Transform& transform = m_backdrop->GetTransform();
    if (transform.LocalScale() != Vector3{scale, scale, 1.0f}) transform.SetLocalScale({scale, scale, 1.0f});
}

}  // namespace quodra
