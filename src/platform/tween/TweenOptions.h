// Small option types shared by tweens, their handles and timelines.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector.h"

#include <variant>

namespace quodra {

// How a looping tween begins each loop after the first.
enum class LoopType {
    Restart,      // from the start value again
    Yoyo,         // backwards, then forwards again (tweens of a value and shakes)
    Incremental,  // from where the last loop ended, moving by the same amount again
};

// Which clock advances a tween: game time is scaled by the time scale (0 freezes it),
// real time is not.
enum class TweenClock { Game, Real };

// A value a tween can start from.
using TweenValue = std::variant<float, Vector2, Vector3, Color>;

// How a shake moves. Shakes move in the xy-plane; a z strength adds an independent random
// z offset.
struct ShakeSettings {
    Vector3 strength{1.0f, 1.0f, 0.0f};  // largest offset per axis, in the property's units
    int vibrato = 10;                    // offsets visited over the duration, 1 or more
    float randomness = 90.0f;            // degrees, 0-180: 0 shakes back and forth on a line
    bool snapping = false;               // whole numbers while shaking
    bool fadeOut = true;                 // strength falls to 0 over the duration

    // The same strength on x and y, none on z.
    static constexpr Vector3 Flat(float strength) { return {strength, strength, 0.0f}; }
};

// Seconds below which two instants of a tween count as the same one, so that sums of
// frame deltas land on the times a timeline was built with.
inline constexpr double kTweenTimeEpsilon = 1e-6;

}  // namespace quodra
