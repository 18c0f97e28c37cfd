/*
 * Each frame the goal is converted into particle units, then each system's particles are copied
 * out, steered and written back. Gathering the systems and finding the scale are done lazily in
 * Update, and a missing goal or scale ends the frame early.
 */
#include "services/UIParticleTargetFollow.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/UiParticleRenderer.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <span>

namespace quodra {

// Sharing works because one system's particles are written back before the next system's are read;
// nothing here is kept between systems.
std::array<Particle, UIParticleTargetFollow::ParticleBufferSize> UIParticleTargetFollow::m_particles;

namespace {

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void UIParticleTargetFollow::Update() {
    if (!m_systemsGathered) {
        m_systemsGathered = true;
        if (m_withChildren) {
            for (ParticleSystem* system : GetGameObject().GetComponentsInChildren<ParticleSystem>())
                m_system.emplace_back(system);
        } else {
            // May hold null when the object has no system; the loop below skips such entries.
            m_system.emplace_back(GetComponent<ParticleSystem>());
        }
    }
    RectTransform* goal = m_goal.Get();
    if (!goal) return;
    // Zero means not known yet; leaving early also keeps the division below from dividing by zero.
    if (m_scale == 0.0f) {
        if (const UiParticleRenderer* renderer = GetComponent<UiParticleRenderer>()) m_scale = renderer->Scale();
        if (m_scale == 0.0f) {
            if (!m_reportedNoScale)
                Log::Warning("[UIParticleTargetFollow] " + GetGameObject().Name() +
                             " has no UI particle renderer to take its scale from; its particles are not pulled");
            m_reportedNoScale = true;
            return;
        }
    }

    // With a scale of 100, a goal 200 units to the right gives T = (2, 0, 0).
    const Vector3 target = GetTransform().InverseTransformPoint(goal->GetTransform().Position()) / m_scale;
    for (const Ref<ParticleSystem>& ref : m_system) {
        ParticleSystem* system = ref.Get();
        if (!system) continue;
        const std::size_t count = system->GetParticles(m_particles);
        for (std::size_t i = 0; i < count; ++i) {
            Particle& particle = m_particles[i];
            // Runs from 0 at birth to 1 at death: 1.5 s left of 2 s gives 0.25.
            const float age = 1.0f - particle.remainingLifetime / particle.startLifetime;
            if (age <= m_startLifeRatio) continue;
            const Vector3 toTarget = target - particle.position;
            const float distance = toTarget.Length();
            // A particle practically on the goal gets no pull, which avoids dividing by a
            // near-zero distance.
            const Vector3 direction = distance > 0.00001f ? toTarget / distance : Vector3{};
            const Vector3 pull = direction * m_magnetMultiplier;
            // With T = (2, 0, 0) and multiplier 1, a particle at x = 1 gives a dot product of 2
            // and lives; at x = 3 it gives -2 and ends.
            particle.velocity += pull;
            // Pull points from the particle to T, so this goes negative once the particle
            // has crossed the plane through T square to the line from here to T.
            if (Dot(target, pull) < -0.3f) particle.remainingLifetime = 0.0f;
        }
        // Only the first count entries belong to this system; later ones may be left over from
        // another.
        system->SetParticles(std::span<const Particle>(m_particles.data(), count));
    }
}

}  // namespace quodra
