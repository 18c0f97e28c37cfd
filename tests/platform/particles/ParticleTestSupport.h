// Shared set-up of the particle tests: quiet settings that emit only what a test asks
// for, and a system on a fresh object.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/particles/ParticleSystem.h"

#include <utility>

namespace quodra::testing {

// A frame length that binary floats hold exactly, so cycle times add up exactly.
inline constexpr double kFrame = 1.0 / 64.0;

// Not playing on awake, no emission, particles that stand still and live 10 s.
inline ParticleSettings QuietSettings() {
    ParticleSettings s;
    s.playOnAwake = false;
    s.startSpeed = ParticleRange::Constant(0.0f);
    s.startLifetime = ParticleRange::Constant(10.0f);
    s.seed = 7;
    return s;
}

inline ParticleSystem* MakeSystem(ParticleSettings settings, Transform* parent = nullptr,
                                  const char* name = "Effect") {
    return GameObject::Create(name, parent)->AddComponent<ParticleSystem>(std::move(settings));
}

// A particle at a place, with a life of which `age` (0-1) has passed.
inline Particle ParticleAt(Vector3 position, float age = 0.0f, float life = 1.0f) {
    Particle p;
    p.position = position;
    p.startLifetime = life;
    p.remainingLifetime = life * (1.0f - age);
    p.startSize = 10.0f;
    return p;
}

}  // namespace quodra::testing
