// Draws the ParticleSystem on its object into the world, sorted with the sprites by its
// sorting order. Local-space particles follow the object's placement; world-space ones
// are drawn where they are. The colour multiplies every particle's.
#pragma once

#include "platform/render/Renderer.h"

namespace quodra {

class ParticleRenderer : public Renderer {
public:
    void Draw(RenderContext& context) override;

    // Quads added by the last Draw (particles on the screen).
    int LastQuadCount() const { return m_lastQuads; }

private:
    int m_lastQuads = 0;
};

}  // namespace quodra
