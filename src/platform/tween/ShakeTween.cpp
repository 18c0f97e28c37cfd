/*
 * Moves a transform along a random path of straight segments around its start value. The
 * constructor corrects the settings, CaptureStart reads the start value and draws the path, and
 * Render finds the point for a given time and writes it. All randomness is spent in CaptureStart,
 * so rendering the same time twice gives the same value. The owner is looked up on each read and
 * write, and nothing is written once it is gone.
 */
#include "platform/tween/ShakeTween.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace quodra {
namespace {

// One generator shared by all shakes, seeded on first use. It has no lock, so shakes must not draw
// their paths on several threads at once.
std::minstd_rand& Random() {
    static std::minstd_rand random(std::random_device{}());
    return random;
}

float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(Random()); }

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

Vector3 Round(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

}  // namespace

ShakeSettings ShakeTween::Checked(ShakeSettings s) {
    if (s.vibrato < 1) {
        Log::Warning("Shake vibrato " + std::to_string(s.vibrato) + " is not valid (it must be 1 or more); 1 is used");
        s.vibrato = 1;
    }
    // Written as a negated range test so that NaN fails it too. NaN and -5 become 0, while 200
    // becomes 180.
    if (!(s.randomness >= 0.0f && s.randomness <= 180.0f)) {
        const float used = s.randomness > 180.0f ? 180.0f : 0.0f;
        Log::Warning("Shake randomness " + Number(s.randomness) +
                     " degrees is not valid (it must be 0-180); " + Number(used) + " is used");
        s.randomness = used;
    }
    // The pointers reach into the local copy s, so each axis is corrected in place; negative
    // strengths pass.
    for (float* axis : {&s.strength.x, &s.strength.y, &s.strength.z}) {
        if (std::isfinite(*axis)) continue;
        Log::Warning("Shake strength " + Number(*axis) + " is not valid; 0 is used");
        *axis = 0.0f;
    }
    return s;
}

ShakeTween::ShakeTween(Transform& transform, ShakeProperty property, float durationSeconds,
                       const ShakeSettings& settings)
    : TweenNode(TweenTarget(transform), durationSeconds), m_owner(&transform.GetGameObject()),
      m_property(property), m_settings(Checked(settings)) {}

Vector3 ShakeTween::Read() const {
    const GameObject* owner = m_owner.Get();
    // Without an owner the start value is zero, which Write then never applies.
    if (!owner) return {};
    const Transform& t = owner->GetTransform();
    return m_property == ShakeProperty::LocalPosition ? t.LocalPosition() : t.LocalScale();
}

void ShakeTween::Write(Vector3 value) const {
    GameObject* owner = m_owner.Get();
    if (!owner) return;
    Transform& t = owner->GetTransform();
    if (m_property == ShakeProperty::LocalPosition)
        t.SetLocalPosition(value);
    else
        t.SetLocalScale(value);
}

void ShakeTween::CaptureStart() {
    m_origin = Read();
    const int count = m_settings.vibrato;
    const Vector3 strength = m_settings.strength;
    // Cleared so that another capture draws a new path instead of extending the old one.
    m_offsets.clear();
    m_offsets.reserve(static_cast<std::size_t>(count) + 2);
    m_offsets.push_back({});
    float angle = Uniform(0.0f, 360.0f);
    // With fadeOut and a vibrato of 4 the shares are 0.8, 0.6, 0.4 and 0.2; the closing zero
    // offset continues the series.
    for (int i = 0; i < count; ++i) {
        // The angle turns by half a circle plus or minus randomness: from 40 degrees with
        // randomness 90, the next lies between 130 and 310. It may grow past 360, which sine and
        // cosine accept.
        if (i > 0) angle += 180.0f + Uniform(-m_settings.randomness, m_settings.randomness);
        // Each offset's share of the strength at its moment of the shake.
        const float share =
            m_settings.fadeOut ? 1.0f - static_cast<float>(i + 1) / static_cast<float>(count + 1) : 1.0f;
        const float radians = Radians(angle);
        m_offsets.push_back(Vector3{std::cos(radians) * strength.x, std::sin(radians) * strength.y,
                                    Uniform(-1.0f, 1.0f) * strength.z} *
                            share);
    }
    // The zero offset at the end brings the path back to the start value.
    m_offsets.push_back({});
}

void ShakeTween::Render(double cycleTime, std::int64_t cycle) {
    // The ends are the start value itself, neither snapped nor summed.
    if (cycleTime <= 0.0 || cycleTime >= Duration() || m_offsets.size() < 2) {
        Write(m_origin);
        return;
    }
    // Clamped because a progress below 0 could not be cast to an index and one above 1 would run
    // past the path.
    const float progress = std::clamp(Progress(cycleTime, cycle), 0.0f, 1.0f);
    const std::size_t segments = m_offsets.size() - 1;
    const float along = progress * static_cast<float>(segments);
    // For a vibrato of 4 there are 5 segments: progress 0.5 gives 2.5, so k is 2 and u is 0.5. At
    // progress 1 the min keeps k on the last segment, with u at 1, so k + 1 stays valid.
    const std::size_t k = std::min(static_cast<std::size_t>(along), segments - 1);
    const float u = along - static_cast<float>(k);
    const Vector3 offset = m_offsets[k] + (m_offsets[k + 1] - m_offsets[k]) * u;
    const Vector3 value = m_origin + offset;
    // Snapping rounds the final value, not the offset: 0.4 plus 0.3 is written as 1.
    Write(m_settings.snapping ? Round(value) : value);
}

}  // namespace quodra
