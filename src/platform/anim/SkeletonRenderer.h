// Draws the SkeletonAnimation on its object into the world, sorted with the sprites by its
// sorting order (the whole skeleton at that order, its slots in their draw order). One
// skeleton unit is one unit of the object's local space. The colour multiplies every
// slot's.
#pragma once

#include "platform/render/Renderer.h"

namespace quodra {

class SkeletonRenderer : public Renderer {
public:
    void Draw(RenderContext& context) override;

    // Quads added by the last Draw (slots on the screen).
    int LastQuadCount() const { return m_lastQuads; }

private:
    int m_lastQuads = 0;
};

}  // namespace quodra
