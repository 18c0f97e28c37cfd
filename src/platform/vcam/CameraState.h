// What a camera shows: where it stands, how it is turned and how much it sees. Virtual
// cameras produce one, the brain blends two and puts the result on the real camera.
#pragma once

#include "platform/core/Vector.h"

#include <cmath>

namespace quodra {

struct CameraState {
    Vector3 position;                 // world units
    float rotation = 0.0f;            // degrees, counter-clockwise
    float orthographicSize = 540.0f;  // half the visible height, world units

    bool operator==(const CameraState&) const = default;

    // From a (t = 0) to b (t = 1); the rotation turns the short way round, counted
    // back from b's so that it ends on b's value exactly.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
        const float turn = std::remainder(b.rotation - a.rotation, 360.0f);
        return {a.position + (b.position - a.position) * t, b.rotation - turn * (1.0f - t),
                a.orthographicSize + (b.orthographicSize - a.orthographicSize) * t};
    }
};

}  // namespace quodra
