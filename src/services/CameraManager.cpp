/*
 * Chooses which virtual camera leads and shakes the view. Awake collects the cameras below a root
 * object and subscribes to state changes; a state linked to a camera then ends in
 * SwitchToVirtualCamera, which works by priority. Shake starts one of two coroutines: through the
 * cameras' noise while an enabled CameraBrain is present, otherwise by moving the target camera
 * itself. The cameras are held as Refs and tested on use, since they can be destroyed while the
 * manager lives.
 */
#include "services/CameraManager.h"

#include "frame/StateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/CameraNoise.h"
#include "platform/vcam/VirtualCamera.h"
#include "services/RandomSource.h"

#include <cmath>

namespace quodra {

void CameraManager::Awake() {
    SingletonMB<CameraManager>::Awake();
    if (!m_targetCamera) m_targetCamera = Camera::Main();
    if (Camera* camera = m_targetCamera.Get()) m_cameraBrain = camera->GetComponent<CameraBrain>();
    // Without a root m_vCams stays unset, which switching reports with a warning; a root without
    // cameras gives an empty list and no warning.
    if (GameObject* root = m_virtualCameras.Get()) {
        std::vector<Ref<VirtualCamera>> cameras;
        for (VirtualCamera* camera : root->GetComponentsInChildren<VirtualCamera>(/*includeInactive=*/true))
            cameras.emplace_back(camera);
        m_vCams = std::move(cameras);
    }
    if (StateManager* states = StateManager::Instance()) {
        states->OnStateChanged.Subscribe(this, &CameraManager::OnStateChanged);
        // Remembered so that OnDestroy unsubscribes from the very object subscribed to here, if it
        // still exists, without asking for the current instance again.
        m_stateManager = states;
    }
}

void CameraManager::OnDestroy() {
    if (StateManager* states = m_stateManager.Get()) states->OnStateChanged.Unsubscribe(this, &CameraManager::OnStateChanged);
    m_stateManager.Reset();
}

void CameraManager::OnStateChanged(const std::string& stateId) {
    // There is no early exit: if several links name the same state, each switches in turn and the
    // last one wins.
    for (const StateToVCamLink& link : m_autolinkedCameras) {
        if (link.StateId != stateId) continue;
        if (VirtualCamera* camera = link.VirtualCamera.Get())
            SwitchToVirtualCamera(camera->GetGameObject().Name());
        else
            Log::Warning("[CameraManager] The link of state '" + stateId + "' has no virtual camera");
    }
}

// Goes through the whole list, because the cameras not chosen must be lowered as well. They are
// not deactivated; only their priority drops. The chosen one is activated, since the list also
// contains cameras that were inactive in Awake. A name that matches none leaves m_currentVCam
// unchanged.
void CameraManager::SwitchToVirtualCamera(const std::string& name) {
    if (!m_vCams) {
        Log::Warning("No Virtual Cameras root defined");
        return;
    }
    for (const Ref<VirtualCamera>& ref : *m_vCams) {
        VirtualCamera* camera = ref.Get();
        if (!camera) continue;
        if (camera->GetGameObject().Name() == name) {
            camera->SetPriority(kSelectedPriority);
            camera->GetGameObject().SetActive(true);
            m_currentVCam = camera;
        } else {
            camera->SetPriority(kOtherPriority);
        }
    }
}

VirtualCamera* CameraManager::GetVirtualCamera(const std::string& name) const {
    if (!m_vCams) return nullptr;
    for (const Ref<VirtualCamera>& ref : *m_vCams)
        if (VirtualCamera* camera = ref.Get(); camera && camera->GetGameObject().Name() == name) return camera;
    return nullptr;
}

CameraBrain* CameraManager::GetBrain() const { return m_cameraBrain.Get(); }

VirtualCamera* CameraManager::GetCurrentCamera() const { return m_currentVCam.Get(); }

// A brain that is present but disabled counts as none, so Shake then moves the camera directly.
bool CameraManager::UsesVirtualCameras() const {
    const CameraBrain* brain = m_cameraBrain.Get();
    return brain && brain->Enabled();
}

void CameraManager::Shake(float duration, float amplitude) {
    if (UsesVirtualCameras())
        StartRoutine(ApplyVirtualCameraShake(duration, amplitude));
    else
        StartRoutine(ApplyShake(duration, amplitude));
}

Routine CameraManager::ApplyVirtualCameraShake(float duration, float amplitude) {
    if (!m_vCams) co_return;
    // The list is the one captured at creation; cameras destroyed since are skipped.
    for (const Ref<VirtualCamera>& ref : *m_vCams) {
        if (CameraNoise* noise = ref ? ref->Noise() : nullptr) {
            noise->SetAmplitudeGain(1.0f);
            noise->SetFrequencyGain(amplitude);
        }
    }
    // The gains stay up for the whole wait. The list is walked again afterwards with a fresh test
    // of each Ref, as cameras may have been destroyed meanwhile.
    co_await WaitSeconds(duration);
    for (const Ref<VirtualCamera>& ref : *m_vCams) {
        if (CameraNoise* noise = ref ? ref->Noise() : nullptr) {
            noise->SetAmplitudeGain(0.0f);
            noise->SetFrequencyGain(0.0f);
        }
    }
}

Routine CameraManager::ApplyShake(float duration, float amplitude) {
    // A copy, so the shake stays with the camera it began on, and puts that one back, even if
    // m_targetCamera changes.
    const Ref<Camera> target = m_targetCamera;
    if (!target) {
        Log::Warning("[CameraManager] No target camera to shake");
        co_return;
    }
    const Vector3 start = target->GetTransform().LocalPosition();
    double elapsed = 0.0;
    // Time is counted before the wait: with a duration of 0.1 and frames of 0.04, elapsed goes 0,
    // 0.04, 0.08, 0.12, which gives three displaced frames. A duration of 0 draws no random
    // numbers.
    while (elapsed < duration) {
        // Drawn in this order, one after the other: the replay of a seed depends on it.
        const float r1 = RandomSource::Range(0.0f, 1.0f);
        const float r2 = RandomSource::Range(0.0f, 1.0f);
        const float r3 = RandomSource::Range(0.0f, 1.0f);
        // Maps each draw from 0..1 to -1..1, so 0.25 becomes -0.5 and 0.5 becomes 0.
        const Vector3 raw{2.0f * r1 - 1.0f, 2.0f * r2 - 1.0f, 2.0f * r3 - 1.0f};
        const float length = raw.Length();
        // Scaled to length 1, so each offset is as long as amplitude and only its direction
        // varies. A vector too short to divide by gives no offset for that frame.
        const Vector3 direction = length > 1e-5f ? raw / length : Vector3{};
        // Measured from start, not from the last position, so the offsets do not add up.
        target->GetTransform().SetLocalPosition(start + direction * amplitude);
        elapsed += Time::DeltaTime();
        co_await EndOfFrame();
        // The camera can be destroyed during the wait, so it is tested before it is touched again.
        if (!target) co_return;
    }
    target->GetTransform().SetLocalPosition(start);
}

}  // namespace quodra
