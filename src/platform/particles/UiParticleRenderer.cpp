#include "platform/particles/UiParticleRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleBatch.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Screen.h"

#include <cmath>
#include <string>

namespace quodra {

UiParticleRenderer::UiParticleRenderer() { SetRaycastTarget(false); }

void UiParticleRenderer::SetScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) {
        Log::Warning("[Particles] UI particle scale " + std::to_string(scale) + " refused: it must be above 0");
        return;
    }
    m_scale = scale;
}

void UiParticleRenderer::Draw(DrawList& list, const DrawArgs& args) {
    m_lastQuads = 0;
    const ParticleSystem* system = GetComponent<ParticleSystem>();
    if (!system || system->ParticleCount() == 0) return;
    Affine2 toScreen = args.toScreen * Affine2::Scale(m_scale, m_scale);
    if (system->Settings().simulationSpace == ParticleSimulationSpace::World) {
        // The particles were placed through the system's simulation-to-world map; undo the
        // element's own placement (not the scale) to bring them into element space.
        const std::optional<Affine2> fromWorld = Affine2::World(GetTransform()).Inverse();
        if (!fromWorld) return;  // a zero scale shows nothing
        toScreen = args.toScreen * *fromWorld;
    }
    Color tint = GetColor();
    tint.a *= args.alpha;
    m_lastQuads = ParticleBatch::Append(list, *system, toScreen, tint, static_cast<float>(Screen::Width()),
                                        static_cast<float>(Screen::Height()));
}

}  // namespace quodra
