/*
 * Passes the particles of the system on the same object to ParticleBatch, with the transform that
 * fits their simulation space.
 */
#include "platform/particles/ParticleRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/particles/ParticleBatch.h"
#include "platform/particles/ParticleSystem.h"

namespace quodra {

void ParticleRenderer::Draw(RenderContext& context) {
    // Reset first, so that a draw that returns early reports 0 quads.
    m_lastQuads = 0;
    const ParticleSystem* system = GetComponent<ParticleSystem>();
    if (!system || system->ParticleCount() == 0) return;
    const bool world = system->Settings().simulationSpace == ParticleSimulationSpace::World;
    m_lastQuads = ParticleBatch::Append(context.list, *system, world ? context.worldToScreen : context.localToScreen,
                                        GetColor(), context.screenWidth, context.screenHeight);
}

}  // namespace quodra
