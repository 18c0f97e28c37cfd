// Draws the SkeletonAnimation on its object inside a UI canvas, as part of the canvas's
// drawing order (over what comes before it in the hierarchy, under what comes after).
// The skeleton's origin sits on the element's pivot and one skeleton unit is one canvas
// unit before the object's scale, so a skeleton made for the world is shown at UI size by
// scaling its object (e.g. by 33). The element's rect does not clip or size it. It does
// not take the pointer unless made a raycast target. The colour and the canvas groups'
// alpha multiply every slot's.
#pragma once

#include "platform/ui/Graphic.h"

namespace quodra {

class UiSkeletonRenderer : public Graphic {
public:
    UiSkeletonRenderer();

    // Quads added by the last draw (slots on the screen).
    int LastQuadCount() const { return m_lastQuads; }

protected:
    void Draw(DrawList& list, const DrawArgs& args) override;

private:
    int m_lastQuads = 0;
};

}  // namespace quodra
