#include "gameplay/StageFraming.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

#include <algorithm>

namespace quodra {

float StageFraming::HalfHeightFor(Vector2 visible, int screenWidth, int screenHeight) {
    const float aspect = static_cast<float>(std::max(1, screenWidth)) / static_cast<float>(std::max(1, screenHeight));
    return std::max(visible.y * 0.5f, visible.x * 0.5f / aspect);
}

void StageFraming::Frame() {
    if (!m_camera) return;
    const Vector3 centre = GetTransform().Position();
    Transform& camera = m_camera->GetTransform();
    const Vector3 at = camera.Position();
    if (at.x != centre.x || at.y != centre.y) camera.SetPosition({centre.x, centre.y, at.z});
    const float halfHeight = HalfHeightFor(m_visible, Screen::Width(), Screen::Height());
    if (m_camera->OrthographicSize() != halfHeight) m_camera->SetOrthographicSize(halfHeight);
}

}  // namespace quodra
