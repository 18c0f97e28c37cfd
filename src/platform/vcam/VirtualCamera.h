// A camera placement that the CameraBrain can follow: its object's world position and
// rotation, an orthographic size, and a priority. Of the active virtual cameras the one
// with the highest priority is live; between equals the one activated last. A
// CameraNoise on the same object adds its wobble to what the camera shows.
#pragma once

#include "platform/core/Component.h"
#include "platform/vcam/CameraState.h"

#include <cstdint>

namespace quodra {

class CameraNoise;

class VirtualCamera : public Component {
public:
    int Priority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; }

    // Half the visible height, world units; values not above 0 are refused with a warning.
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float halfHeight);

    // The noise on the same object, or null.
    CameraNoise* Noise() const;

    // What this camera shows now, noise included.
    CameraState State() const;

    // Rises each time a virtual camera becomes active and enabled: the larger, the more
    // recent. 0 before the first time.
    std::uint64_t ActivationOrder() const { return m_activationOrder; }

protected:
    void OnEnable() override;

private:
    int m_priority = 10;
    float m_orthographicSize = 540.0f;
    std::uint64_t m_activationOrder = 0;
};

}  // namespace quodra
