// Turns a system's live particles into textured quads of a frame's draw list, for both
// particle renderers: one quad per particle, sized by its size curve, tinted by its
// colour gradient, turned by its rotation, oldest first.
#pragma once

#include "platform/core/Affine2.h"
#include "platform/core/Color.h"

namespace quodra {

class DrawList;
class ParticleSystem;

class ParticleBatch {
public:
    // toScreen: simulation units to screen pixels (top-left origin, y down). tint
    // multiplies every particle's colour. Particles wholly off the screen, of no size or
    // fully transparent are left out. Returns the number of quads added.
    static int Append(DrawList& list, const ParticleSystem& system, const Affine2& toScreen, Color tint,
                      float screenWidth, float screenHeight);
};

}  // namespace quodra
