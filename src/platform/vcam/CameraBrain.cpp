#include "platform/vcam/CameraBrain.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quodra {

// The brains of one Runtime, stepped once a frame after the updates. A module of the
// runtime, installed by the first brain enabled there.
class CameraBrainSystem {
public:
    explicit CameraBrainSystem(Runtime& runtime) : m_runtime(runtime) {
        runtime.AddSystem(FramePhase::LateUpdate, [this] { Step(); }, this);
    }

    void Add(CameraBrain& brain) {
        for (const Ref<CameraBrain>& b : m_brains)
            if (b.Get() == &brain) return;
        m_brains.emplace_back(&brain);
    }

    void Step() {
        std::erase_if(m_brains, [](const Ref<CameraBrain>& b) { return !b; });
        const FrameClock& clock = m_runtime.Clock();
        // A copy: a brain's step may enable another.
        const std::vector<Ref<CameraBrain>> brains = m_brains;
        for (const Ref<CameraBrain>& ref : brains)
            if (CameraBrain* brain = ref.Get(); brain && brain->IsActiveAndEnabled())
                brain->Advance(brain->m_ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime);
    }

private:
    Runtime& m_runtime;
    std::vector<Ref<CameraBrain>> m_brains;
};

VirtualCamera* CameraBrain::ChooseLive(const Runtime& runtime) {
    VirtualCamera* live = nullptr;
    for (VirtualCamera* candidate : runtime.FindObjectsOfType<VirtualCamera>()) {
        if (!live || candidate->Priority() > live->Priority() ||
            (candidate->Priority() == live->Priority() && candidate->ActivationOrder() > live->ActivationOrder()))
            live = candidate;
    }
    return live;
}

void CameraBrain::OnEnable() { GetGameObject().GetRuntime().FindOrInstall<CameraBrainSystem>().Add(*this); }

void CameraBrain::OnDisable() { m_hasOutput = false; }

void CameraBrain::Advance(double seconds) {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        if (!m_warnedNoCamera) Log::Warning("Camera brain on " + Name() + " has no Camera on its object to drive");
        m_warnedNoCamera = true;
        return;
    }
    VirtualCamera* live = ChooseLive(GetGameObject().GetRuntime());
    if (!live) {
        m_live.Reset();
        return;
    }
    if (live != m_live.Get()) {
        // From what the camera shows: the last output, or where it stands if the brain
        // has not driven it yet (after a cut, a pause or a time with no live camera).
        const bool hadLive = static_cast<bool>(m_live) || m_hasOutput;
        m_live = live;
        m_blendFrom = m_hasOutput ? m_output
                                  : CameraState{camera->GetTransform().Position(), camera->GetTransform().Rotation(),
                                                camera->OrthographicSize()};
        m_blending = hadLive && m_blendSeconds > 0.0f;
        m_blendElapsed = 0.0;
    }
    const CameraState target = live->State();
    if (m_blending) {
        m_blendElapsed += std::max(0.0, seconds);
        // Frame times are sums of steps and the blend time a float: a blend due to end now
        // must not take a frame more for their rounding.
        const double progress = m_blendElapsed / m_blendSeconds;
        if (m_blendElapsed + 1e-6 >= m_blendSeconds) {
            m_blending = false;
            m_output = target;
        } else {
            const float eased = EvaluateEase(m_blendEase, static_cast<float>(progress), DefaultEaseParameter(m_blendEase),
                                             kDefaultPeriod);
            m_output = CameraState::Lerp(m_blendFrom, target, eased);
        }
    } else {
        m_output = target;
    }
    m_hasOutput = true;
    Apply(*camera);
}

void CameraBrain::Apply(Camera& camera) const {
    Transform& transform = camera.GetTransform();
    transform.SetPosition(m_output.position);
    transform.SetRotation(m_output.rotation);
    camera.SetOrthographicSize(m_output.orthographicSize);
}

}  // namespace quodra
