/*
 * Hands the object's skeleton animation to SkeletonBatch with the context's transform and screen
 * size, and keeps the quad count it returns.
 */
#include "platform/anim/SkeletonRenderer.h"

#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonBatch.h"
#include "platform/core/GameObject.h"

namespace quodra {

void SkeletonRenderer::Draw(RenderContext& context) {
    // Reset first, so a draw that finds no animation reports zero.
    m_lastQuads = 0;
    const SkeletonAnimation* animation = GetComponent<SkeletonAnimation>();
    if (!animation) return;
    m_lastQuads = SkeletonBatch::Append(context.list, *animation, context.localToScreen, GetColor(),
                                        context.screenWidth, context.screenHeight);
}

}  // namespace quodra
