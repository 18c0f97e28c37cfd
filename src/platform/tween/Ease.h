// Easing curves: how a tween's progress (0-1 of its time) maps to progress of its value.
// Every tween that is given no ease uses kDefaultEase (OutQuad: quick start, soft stop).
#pragma once

namespace quodra {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,      // overshoot s: t^2((s + 1)t - s); s = 0 is InCubic
    OutBack,     // overshoot s: 1 + (t - 1)^2((s + 1)(t - 1) + s)
    InOutBack,   // Penner's composition with s x 1.525
    OutElastic,  // amplitude (1 or more) and period (0-1 of the duration)
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;  // about 10% past the end for OutBack
inline constexpr float kDefaultAmplitude = 1.0f;
inline constexpr float kDefaultPeriod = 0.3f;

// Eased progress at t (0-1; clamped, so 0 maps to 0 and 1 to 1 exactly).
// overshootOrAmplitude is the overshoot of the Back eases and the amplitude of
// OutElastic (below 1 counts as 1); period is OutElastic's, 0 or less meaning 0.3.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period);

// The overshoot or amplitude an ease uses when none is given.
float DefaultEaseParameter(Ease ease);

bool IsKnownEase(Ease ease);

}  // namespace quodra
