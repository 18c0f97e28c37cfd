// How a keyframed value goes from one key to the next: straight, held, or along an ease.
// The eases are cubic beziers from (0, 0) to (1, 1), like CSS's cubic-bezier(), with x the
// time fraction and y the value fraction; y may leave 0-1 for an overshoot.
#pragma once

namespace quodra {

class KeyCurve {
public:
    enum class Kind { Linear, Stepped, Bezier };

    // Linear.
    KeyCurve() = default;

    static KeyCurve Linear() { return {}; }
    // Holds the key's value until the next key.
    static KeyCurve Stepped();
    // Control points of the bezier; x1 and x2 are clamped into 0-1 so time never runs back.
    static KeyCurve Bezier(float x1, float y1, float x2, float y2);
    static KeyCurve EaseIn() { return Bezier(0.42f, 0.0f, 1.0f, 1.0f); }
    static KeyCurve EaseOut() { return Bezier(0.0f, 0.0f, 0.58f, 1.0f); }
    static KeyCurve EaseInOut() { return Bezier(0.42f, 0.0f, 0.58f, 1.0f); }

    Kind GetKind() const { return m_kind; }

    // The value fraction at a time fraction t (0-1; outside it is clamped).
    float Apply(float t) const;

    bool operator==(const KeyCurve&) const = default;

private:
    Kind m_kind = Kind::Linear;
    float m_x1 = 0.0f, m_y1 = 0.0f, m_x2 = 1.0f, m_y2 = 1.0f;
};

}  // namespace quodra
