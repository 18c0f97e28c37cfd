// One live particle of a ParticleSystem, as GetParticles hands it out and SetParticles
// takes it back. Positions and velocities are in the system's simulation space: its own
// object space ("local") or the world ("world"); inside the UI, one unit is the UI
// renderer's scale in canvas units.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector.h"

#include <cstdint>

namespace quodra {

struct Particle {
    Vector3 position;                 // simulation units
    Vector3 velocity;                 // simulation units per second
    float startLifetime = 1.0f;       // seconds, above 0
    float remainingLifetime = 1.0f;   // seconds; at or below 0 the particle dies
    float startSize = 1.0f;           // simulation units across, before the size curve
    float rotation = 0.0f;            // degrees, counter-clockwise
    float rotationSpeed = 0.0f;       // degrees per second
    Color startColor = Color::White();  // before the colour gradient
    std::uint32_t randomSeed = 0;     // drawn at birth; stays with the particle

    // 0 at birth, 1 at death.
    float AgeFraction() const {
        if (startLifetime <= 0.0f) return 1.0f;
        const float age = 1.0f - remainingLifetime / startLifetime;
        return age < 0.0f ? 0.0f : (age > 1.0f ? 1.0f : age);
    }
};

}  // namespace quodra
