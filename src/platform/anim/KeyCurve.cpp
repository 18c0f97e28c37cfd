#include "platform/anim/KeyCurve.h"

#include <algorithm>
#include <cmath>

namespace quodra {
namespace {

// One coordinate of the bezier with end points 0 and 1.
float BezierAt(float p1, float p2, float u) {
    const float v = 1.0f - u;
    return 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u;
}

float BezierSlope(float p1, float p2, float u) {
    const float v = 1.0f - u;
    return 3.0f * v * v * p1 + 6.0f * v * u * (p2 - p1) + 3.0f * u * u * (1.0f - p2);
}

}  // namespace

KeyCurve KeyCurve::Stepped() {
    KeyCurve curve;
    curve.m_kind = Kind::Stepped;
    return curve;
}

KeyCurve KeyCurve::Bezier(float x1, float y1, float x2, float y2) {
    KeyCurve curve;
    curve.m_kind = Kind::Bezier;
    curve.m_x1 = std::isfinite(x1) ? std::clamp(x1, 0.0f, 1.0f) : 0.0f;
    curve.m_x2 = std::isfinite(x2) ? std::clamp(x2, 0.0f, 1.0f) : 1.0f;
    curve.m_y1 = std::isfinite(y1) ? y1 : 0.0f;
    curve.m_y2 = std::isfinite(y2) ? y2 : 1.0f;
    return curve;
}

float KeyCurve::Apply(float t) const {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    switch (m_kind) {
    case Kind::Linear:
        return t;
    case Kind::Stepped:
        return 0.0f;
    case Kind::Bezier:
        break;
    }
    // x(u) rises from 0 to 1 (x1, x2 in 0-1), so one u gives this t. Newton first; where the
    // slope flattens, bisection finishes the job.
    float u = t;
    for (int i = 0; i < 8; ++i) {
        const float error = BezierAt(m_x1, m_x2, u) - t;
        if (std::fabs(error) < 1e-6f) return BezierAt(m_y1, m_y2, u);
        const float slope = BezierSlope(m_x1, m_x2, u);
        if (std::fabs(slope) < 1e-5f) break;
        u = std::clamp(u - error / slope, 0.0f, 1.0f);
    }
    float low = 0.0f, high = 1.0f;
    u = t;
    for (int i = 0; i < 40; ++i) {
        const float x = BezierAt(m_x1, m_x2, u);
        if (std::fabs(x - t) < 1e-6f) break;
        (x < t ? low : high) = u;
        u = 0.5f * (low + high);
    }
    return BezierAt(m_y1, m_y2, u);
}

}  // namespace quodra
