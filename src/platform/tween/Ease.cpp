/*
 * Computes easing curves as plain functions without state. EvaluateEase settles both ends itself
 * and uses the formulas only strictly between 0 and 1, so the helpers need not be exact at the
 * ends. Back and elastic curves leave the 0-1 range on their way, which callers must allow for.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace quodra {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Dips below 0 first: with s = 1.70158, t = 0.5 gives about -0.088.
float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }

// InBack turned around, 1 - InBack(1 - t), so t = 0.5 gives about 1.088.
float OutBack(float t, float s) {
    const float u = t - 1.0f;
    return 1.0f + u * u * ((s + 1.0f) * u + s);
}

float InOutBack(float t, float s) {
    s *= 1.525f;
    // Time is doubled so that each half runs its own curve at half height; both meet at 0.5 when t
    // is 0.5.
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
    t -= 2.0f;
    return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
}

float OutElastic(float t, float amplitude, float period) {
    // The period is a divisor below, so it must not be 0.
    if (period <= 0.0f) period = kDefaultPeriod;
    float shift;
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        shift = period / 4.0f;
    } else {
        // The shift makes the sine -1/amplitude at t = 0, so the curve starts at 0. asin needs an
        // argument of at most 1, which the branch ensures.
        shift = period / kTwoPi * std::asin(1.0f / amplitude);
    }
    // With amplitude 1 and period 0.3 the shift is 0.075: t = 0.15 gives about 1.354 and t = 0.3
    // gives 0.875.
    return amplitude * std::exp2(-10.0f * t) * std::sin((t - shift) * kTwoPi / period) + 1.0f;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    // Written so that NaN counts as the start.
    if (!(t > 0.0f)) return 0.0f;
    // Needed for an exact end: the elastic formula with its defaults still gives about 1.0005 at t
    // = 1.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InBack: return InBack(t, overshootOrAmplitude);
        case Ease::OutBack: return OutBack(t, overshootOrAmplitude);
        case Ease::InOutBack: return InOutBack(t, overshootOrAmplitude);
        case Ease::OutElastic: return OutElastic(t, overshootOrAmplitude, period);
    }
    // A value outside the enum eases linearly.
    return t;
}

float DefaultEaseParameter(Ease ease) { return ease == Ease::OutElastic ? kDefaultAmplitude : kDefaultOvershoot; }

// A new ease must be listed here as well as in EvaluateEase, or it is reported as unknown.
bool IsKnownEase(Ease ease) {
    switch (ease) {
        case Ease::Linear:
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
        case Ease::InCubic:
        case Ease::OutCubic:
        case Ease::InOutCubic:
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
        case Ease::OutElastic: return true;
    }
    return false;
}

}  // namespace quodra
