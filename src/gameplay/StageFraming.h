// Frames the game stage on its camera: keeps a rectangle around the stage's centre in view
// on every screen shape and after every resize, by the camera's orthographic size (the
// tighter of the height and the width for the screen's proportions). The stage's backdrop
// grows, when the screen is wider or taller than it, so that no edge of it shows.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector.h"

namespace quodra {

class Camera;
class SpriteRenderer;

class StageFraming : public Component {
public:
    // Configuration: the camera, and the world units around the object's position that
    // must stay visible (the picture and the room the screen's buttons take).
    Ref<Camera> m_camera;
    Vector2 m_visible{15.0f, 11.5f};
    Ref<SpriteRenderer> m_backdrop;  // may stay empty

    // The orthographic size (half height) that keeps the rectangle in view on a screen of
    // that many pixels.
    static float HalfHeightFor(Vector2 visible, int screenWidth, int screenHeight);
    // The uniform scale, never below 1, at which a backdrop of that size covers a view of
    // that half height on a screen of that many pixels.
    static float BackdropScaleFor(Vector2 backdrop, float halfHeight, int screenWidth, int screenHeight);

protected:
    void Start() override { Frame(); }
    void Update() override { Frame(); }

private:
    void Frame();
    void CoverWithBackdrop(float halfHeight);
};

}  // namespace quodra
