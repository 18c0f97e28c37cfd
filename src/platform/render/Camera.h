// An orthographic camera: what part of the world is drawn, onto the screen or into a
// render texture. It looks from its transform's position along +z, rotated with it.
//
// The main camera (Camera::Main) is the first enabled camera marked main that targets the
// screen, else the first enabled camera (in creation order) that targets the screen. It
// draws the frame. A camera targeting a render texture rasterises the line renderers of
// its layers into it every frame and never clears it (see RenderTexture.h).
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vector.h"
#include "platform/core/Affine2.h"

#include <cstdint>
#include <memory>

namespace quodra {

class RenderTexture;
class Runtime;

class Camera : public Component {
public:
    static constexpr std::uint32_t kEveryLayer = 0xFFFFFFFFu;

    // The main camera of the current runtime (or of the given one), or null.
    static Camera* Main();
    static Camera* Main(const Runtime& runtime);

    // Half the visible height, world units. Values not above 0 are refused with a warning.
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float halfHeight);

    // What the screen is cleared to before drawing (straight alpha), and whether it is.
    Color BackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color color) { m_background = color; }
    bool ClearsBackground() const { return m_clear; }
    void SetClearsBackground(bool clear) { m_clear = clear; }

    // Bit n set: objects on layer n (GameObject::Layer(), 0-31) are seen.
    std::uint32_t CullingMask() const { return m_cullingMask; }
    void SetCullingMask(std::uint32_t mask) { m_cullingMask = mask; }
    bool Sees(int layer) const { return layer >= 0 && layer < 32 && (m_cullingMask >> layer & 1u) != 0; }

    // Null: the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return m_target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { m_target = std::move(target); }

    bool IsMarkedMain() const { return m_markedMain; }
    void SetMarkedMain(bool main) { m_markedMain = main; }

    // Size of the target in pixels: the render texture's, or Screen's. At least 1 x 1.
    Vector2 PixelSize() const;
    // Pixels of the target per world unit.
    float PixelsPerUnit() const;

    // Screen points are pixels of the target with the origin at its bottom-left; z is the
    // distance in front of the camera (world z - camera z), kept through a round trip.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    // World units to target pixels, bottom-left origin (y up).
    Affine2 WorldToPixels() const;

private:
    float m_orthographicSize = 540.0f;
    Color m_background{0.19f, 0.30f, 0.47f, 1.0f};
    bool m_clear = true;
    std::uint32_t m_cullingMask = kEveryLayer;
    std::shared_ptr<RenderTexture> m_target;
    bool m_markedMain = false;
};

}  // namespace quodra
