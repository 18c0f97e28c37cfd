// Drives the Camera on its object from the virtual cameras: every frame, after the
// updates (FramePhase::LateUpdate), it finds the live virtual camera (the active one
// of highest priority; between equals the one activated last) and puts what that one
// shows on the camera: world position, rotation and orthographic size. When the live
// camera changes it blends from what the camera showed to the new one, eased in and
// out over the blend time; a change during a blend starts again from where it was.
// The first live camera, or a blend time of 0, cuts.
//
// Disabled, it leaves the camera alone. With no live camera, the camera stays put.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/vcam/CameraState.h"
#include "platform/vcam/VirtualCamera.h"

namespace quodra {

class Camera;
class Runtime;

class CameraBrain : public Component {
public:
    // Configuration.
    float m_blendSeconds = 0.5f;         // 0 or less cuts
    Ease m_blendEase = Ease::InOutCubic;
    bool m_ignoreTimeScale = false;      // blend on real time instead of game time

    // The virtual camera being followed, or null.
    VirtualCamera* LiveCamera() const { return m_live.Get(); }
    bool IsBlending() const { return m_blending; }
    // What the brain last put on the camera.
    const CameraState& Output() const { return m_output; }

    // The live camera among the active virtual cameras of the runtime, or null.
    static VirtualCamera* ChooseLive(const Runtime& runtime);

protected:
    void OnEnable() override;
    // Something else may move the camera meanwhile: the next blend starts from where it is.
    void OnDisable() override;

private:
    friend class CameraBrainSystem;

    // One frame of seconds (game or real, as configured).
    void Advance(double seconds);
    void Apply(Camera& camera) const;

    Ref<VirtualCamera> m_live;
    CameraState m_output;
    bool m_hasOutput = false;
    CameraState m_blendFrom;
    double m_blendElapsed = 0.0;
    bool m_blending = false;
    bool m_warnedNoCamera = false;
};

}  // namespace quodra
