/*
 * Checks particle settings before use and picks start colours from them. Problem runs Check on the
 * settings and, through it, on each level of children, stopping at the first bad value. Tests for
 * finite numbers come before comparisons, because a NaN would pass those unnoticed.
 */
#include "platform/particles/ParticleSettings.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace quodra {
namespace {

bool Finite(float v) { return std::isfinite(v); }

// As an author would write it: 4, 0.5, -90.
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// With above set, lowest itself is refused: startLifetime must exceed 0, while startSize may be 0.
std::optional<std::string> CheckRange(const ParticleRange& range, const char* field, float lowest, bool above) {
    if (!Finite(range.min) || !Finite(range.max)) return std::string(field) + " is not a finite number";
    if (range.min > range.max)
        return std::string(field) + ": min " + Number(range.min) + " is above max " + Number(range.max);
    if (above ? range.min <= lowest : range.min < lowest)
        return std::string(field) + " must be " + (above ? "above " : "at least ") + Number(lowest);
    return std::nullopt;
}

// Both ends are known to be finite when the bound is tested, so minus infinity as the lowest value
// refuses nothing.
std::optional<std::string> CheckAny(const ParticleRange& range, const char* field) {
    return CheckRange(range, field, -std::numeric_limits<float>::infinity(), false);
}

// The root has depth 0, so with MaxDepth 4 a system at depth 5 is refused, which also bounds the
// recursion.
std::optional<std::string> Check(const ParticleSettings& s, int depth) {
    if (depth > ParticleSettings::MaxDepth) return "children nest deeper than " + std::to_string(ParticleSettings::MaxDepth);
    if (!Finite(s.duration) || s.duration <= 0.0f) return "duration must be above 0 seconds";
    if (s.maxParticles < 1 || s.maxParticles > ParticleSettings::MaxParticlesLimit)
        return "maxParticles must be 1-" + std::to_string(ParticleSettings::MaxParticlesLimit);
    if (!Finite(s.rateOverTime) || s.rateOverTime < 0.0f) return "rateOverTime must be 0 or more particles per second";
    for (std::size_t i = 0; i < s.bursts.size(); ++i) {
        const ParticleBurst& b = s.bursts[i];
        const std::string at = "burst " + std::to_string(i);
        if (!Finite(b.time) || b.time < 0.0f || b.time > s.duration) return at + ": time must be 0 to the duration";
        if (auto p = CheckRange(b.count, "count", 0.0f, false)) return at + ": " + *p;
        // Keeps the rounded count well within an int when the burst goes off.
        if (b.count.max > static_cast<float>(ParticleSettings::MaxParticlesLimit)) return at + ": count is too large";
    }
    const ParticleShape& shape = s.shape;
    if (!Finite(shape.radius) || shape.radius < 0.0f) return "shape radius must be 0 or more";
    if (!Finite(shape.angle) || shape.angle < 0.0f || shape.angle > 180.0f) return "shape angle must be 0-180 degrees";
    if (!Finite(shape.direction)) return "shape direction is not a finite number";
    if (auto p = CheckRange(s.startLifetime, "startLifetime", 0.0f, true)) return p;
    if (auto p = CheckAny(s.startSpeed, "startSpeed")) return p;
    if (auto p = CheckRange(s.startSize, "startSize", 0.0f, false)) return p;
    if (auto p = CheckAny(s.startRotation, "startRotation")) return p;
    if (auto p = CheckAny(s.rotationSpeed, "rotationSpeed")) return p;
    if (s.startColor.count < 1 || s.startColor.count > ParticleColorChoice::MaxColors)
        return "startColor must have 1-" + std::to_string(ParticleColorChoice::MaxColors) + " colours";
    if (!Finite(s.gravity)) return "gravity is not a finite number";
    if (!Finite(s.drag) || s.drag < 0.0f) return "drag must be 0 or more";
    if (!Finite(s.uiScale) || s.uiScale <= 0.0f) return "uiScale must be above 0";
    // Each level puts its index in front, so a message can read "child 0: child 2: duration must
    // be above 0 seconds".
    for (std::size_t i = 0; i < s.children.size(); ++i)
        if (auto p = Check(s.children[i], depth + 1)) return "child " + std::to_string(i) + ": " + *p;
    return std::nullopt;
}

}  // namespace

Color ParticleColorChoice::Sample(float t) const {
    // Limited here as well as in Check, so that the indices below stay inside the array even for
    // settings that were never checked.
    const std::size_t n = count < 1 ? 1 : (count > MaxColors ? MaxColors : count);
    switch (mode) {
        case Mode::Constant:
            return colors[0];
        case Mode::Blend:
            // With a single colour both ends are the same, so the draw has no effect.
            return Color::Lerp(colors[0], colors[n > 1 ? 1 : 0], t);
        case Mode::Pick: {
            // With 3 colours a draw of 0.5 gives 1.5 and so index 1. A draw of exactly 1 would
            // give 3, which the next line brings back to 2.
            std::size_t index = static_cast<std::size_t>(t * static_cast<float>(n));
            return colors[index < n ? index : n - 1];
        }
    }
    return colors[0];
}

std::optional<std::string> ParticleSettings::Problem() const { return Check(*this, 0); }

}  // namespace quodra
