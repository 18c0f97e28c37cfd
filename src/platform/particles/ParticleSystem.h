// A particle effect on its object: emits particles from its shape over an emission
// cycle (a steady rate and timed bursts), moves them, ages them and lets them die. A
// ParticleRenderer (world) or UiParticleRenderer (inside a canvas) on the same object
// draws them. Usually made from a template (ParticleTemplate.h).
//
// Each frame (Update, game time): live particles age and move (gravity, then drag, then
// velocity) and those past their life go; then the cycle advances and emits; then, once a
// played system emits no more and nothing is left (its child systems included), its stop
// action runs once.
//
// The particle pool holds maxParticles and is made once, so frames allocate nothing.
// Particles are kept oldest first and drawn in that order, the newest on top.
#pragma once

#include "platform/core/Affine2.h"
#include "platform/core/Component.h"
#include "platform/particles/Particle.h"
#include "platform/particles/ParticleSettings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quodra {

class Texture;

class ParticleSystem : public Component {
public:
    // Settings whose Problem() is not empty are refused with a warning; such a system
    // never emits.
    explicit ParticleSystem(ParticleSettings settings = {});

    const ParticleSettings& Settings() const { return m_settings; }

    // Starts the emission cycle from its beginning; a system already emitting goes on.
    // withChildren: also the systems on this object's descendants.
    void Play(bool withChildren = true);
    // Stops emitting; live particles live out their lives.
    void Stop(bool withChildren = true);
    // Removes every live particle at once; emission goes on if it was going on.
    void Clear(bool withChildren = true);
    // Emits count particles now from the shape, playing or not (the pool permitting).
    void Emit(int count);
    // Advances the system by this many seconds, as a frame of that length does. Update
    // calls it with the frame's game time; negative or NaN counts as 0.
    void Simulate(float seconds);

    bool IsEmitting() const { return m_emitting; }
    // Emitting or showing particles (with withChildren, or any system below it is).
    // Not Object::IsAlive, which tells whether the component itself still exists.
    bool IsEffectAlive(bool withChildren = true) const;
    // Seconds into the current emission cycle.
    float CycleTime() const { return m_time; }

    ParticleStopAction GetStopAction() const { return m_settings.stopAction; }
    void SetStopAction(ParticleStopAction action) { m_settings.stopAction = action; }

    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    int MaxParticles() const { return static_cast<int>(m_particles.capacity()); }
    // The live particles, oldest first; valid until the system next changes.
    std::span<const Particle> Particles() const { return m_particles; }
    // Copies the first out.size() live particles (oldest first) into out; returns how
    // many it copied.
    std::size_t GetParticles(std::span<Particle> out) const;
    // Writes particles back over the first live ones, oldest first; any beyond the live
    // count are added (as far as the pool allows). Live particles past the given ones are
    // kept as they were. A particle given a remaining lifetime at or below 0 goes at once.
    void SetParticles(std::span<const Particle> particles);

    // From simulation units to world units: the object's placement, and inside the UI
    // the UI renderer's scale. World-space particles are emitted through it.
    Affine2 SimulationToWorld() const;
    // The template's texture, or the built-in sparkle.
    const Texture& GetTexture() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void Advance(float seconds);
    void EmitNow(int count, const Affine2& toWorld, float worldZ);
    void RunStopActionIfFinished();
    void RemoveDead();
    float Random01();

    ParticleSettings m_settings;
    bool m_valid = true;
    std::vector<Particle> m_particles;  // capacity is the pool; size the live count
    std::uint32_t m_random = 1;
    float m_time = 0.0f;       // seconds into the cycle
    float m_rateCarry = 0.0f;  // fraction of a particle owed by the steady rate
    bool m_emitting = false;
    bool m_played = false;        // since the last Play, for the stop action
    bool m_stopActionDone = false;
};

}  // namespace quodra
