/*
 * Draws the object's skeleton through SkeletonBatch into the canvas's list, placed by
 * args.toScreen and given the whole screen's size rather than the element's.
 */
#include "platform/anim/UiSkeletonRenderer.h"

#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonBatch.h"
#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace quodra {

UiSkeletonRenderer::UiSkeletonRenderer() { SetRaycastTarget(false); }

void UiSkeletonRenderer::Draw(DrawList& list, const DrawArgs& args) {
    m_lastQuads = 0;
    const SkeletonAnimation* animation = GetComponent<SkeletonAnimation>();
    if (!animation) return;
    Color tint = GetColor();
    // Scales only the alpha, on a local copy: 0.8 with args.alpha at 0.5 gives 0.4.
    tint.a *= args.alpha;
    m_lastQuads = SkeletonBatch::Append(list, *animation, args.toScreen, tint, static_cast<float>(Screen::Width()),
                                        static_cast<float>(Screen::Height()));
}

}  // namespace quodra
