// Draws the ParticleSystem on its object inside a UI canvas, as part of the canvas's
// drawing order (over what comes before it in the hierarchy, under what comes after).
// One simulation unit is Scale() canvas units, so an effect authored in small units can
// be shown at UI size; the particles are centred on the element's pivot. It never takes
// the pointer. The colour and the canvas groups' alpha multiply every particle's.
//
// Inside the UI, world-space particles are kept in the canvas's space (the Transforms'
// world), so they stay put on the screen when the element moves.
#pragma once

#include "platform/ui/Graphic.h"

namespace quodra {

class UiParticleRenderer : public Graphic {
public:
    UiParticleRenderer();

    // Canvas units per simulation unit, above 0 (1 by default). Others are refused with a
    // warning.
    float Scale() const { return m_scale; }
    void SetScale(float scale);

    // Quads added by the last draw (particles on the screen).
    int LastQuadCount() const { return m_lastQuads; }

protected:
    void Draw(DrawList& list, const DrawArgs& args) override;

private:
    float m_scale = 1.0f;
    int m_lastQuads = 0;
};

}  // namespace quodra
