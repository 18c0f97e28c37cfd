/*
 * Works out what a virtual camera shows from its object's placement plus any active noise, and
 * numbers each activation from one counter that every instance shares.
 */
#include "platform/vcam/VirtualCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/vcam/CameraNoise.h"

#include <cmath>
#include <string>

namespace quodra {
namespace {

// Incremented before it is returned, so the first activation gets 1 and 0 stays with cameras never
// enabled.
std::uint64_t NextActivation() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

void VirtualCamera::SetOrthographicSize(float halfHeight) {
    // The negated comparison catches NaN as well, for which a plain halfHeight <= 0 would be
    // false.
    if (!(halfHeight > 0.0f) || !std::isfinite(halfHeight)) {
        Log::Warning("Virtual camera " + Name() + ": orthographic size " + std::to_string(halfHeight) +
                     " is not above 0; keeping " + std::to_string(m_orthographicSize));
        return;
    }
    m_orthographicSize = halfHeight;
}

CameraNoise* VirtualCamera::Noise() const { return GetComponent<CameraNoise>(); }

CameraState VirtualCamera::State() const {
    const Transform& transform = GetTransform();
    CameraState state{transform.Position(), transform.Rotation(), m_orthographicSize};
    if (const CameraNoise* noise = Noise(); noise && noise->IsActiveAndEnabled()) {
        state.position += noise->PositionOffset();
        state.rotation += noise->RotationOffset();
    }
    return state;
}

void VirtualCamera::OnEnable() { m_activationOrder = NextActivation(); }

}  // namespace quodra
