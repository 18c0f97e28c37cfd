// Chooses which of the scene's virtual cameras drives the real camera, following the
// game state: entering a state linked to a virtual camera gives that camera the top
// priority (10; every other one 0), and the camera brain blends to it. It also shakes
// the view for a while: through the virtual cameras' noise when a brain drives the
// camera, otherwise by jolting the real camera's local position.
//
// Creation (Awake), in order: register as the singleton; take the main camera when no
// target is configured; find the brain on the target camera; collect every virtual
// camera under the root (inactive ones included); subscribe to the state changes.
#pragma once

#include "base/SingletonMB.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "services/StateToVCamLink.h"

#include <optional>
#include <string>
#include <vector>

namespace quodra {

class Camera;
class CameraBrain;
class GameObject;
class StateManager;
class VirtualCamera;

class CameraManager : public SingletonMB<CameraManager> {
public:
    static constexpr int kSelectedPriority = 10;
    static constexpr int kOtherPriority = 0;

    // Configuration.
    Ref<Camera> m_targetCamera;                          // unset: the main camera at creation
    Ref<GameObject> m_virtualCameras;                    // root object of every virtual camera
    std::vector<StateToVCamLink> m_autolinkedCameras;   // state -> camera; the last match wins

    // Gives priority 10 to every camera under the root whose object is named `name`,
    // activates its object and makes it current (the later one, if several are); sets
    // priority 0 on all others. Without a root it only warns.
    void SwitchToVirtualCamera(const std::string& name);
    // The first camera under the root named `name`, or null (also without a root).
    VirtualCamera* GetVirtualCamera(const std::string& name) const;
    CameraBrain* GetBrain() const;
    // The last camera switched to, or null.
    VirtualCamera* GetCurrentCamera() const;
    // A brain on the target camera, and enabled.
    bool UsesVirtualCameras() const;

    // Shakes the view for duration seconds (game time). With virtual cameras: noise at
    // amplitude gain 1 and frequency gain `amplitude`, cleared afterwards. Without: every
    // frame the camera stands exactly `amplitude` world units from its start in a random
    // direction, and returns to the start at the end.
    void Shake(float duration, float amplitude);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged(const std::string& stateId);
    Routine ApplyVirtualCameraShake(float duration, float amplitude);
    Routine ApplyShake(float duration, float amplitude);

    std::optional<std::vector<Ref<VirtualCamera>>> m_vCams;  // unset without a root
    Ref<CameraBrain> m_cameraBrain;
    Ref<VirtualCamera> m_currentVCam;
    Ref<StateManager> m_stateManager;  // the one subscribed to
};

}  // namespace quodra
