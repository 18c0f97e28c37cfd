/*
 * Maps a local-space rectangle to four screen corners and queues them as one textured quad.
 */
#include "platform/render/Renderer.h"

#include "platform/render/DrawList.h"


namespace quodra {

void RenderContext::AddRect(const Texture* texture, Vector2 min, Vector2 max, const std::array<Vector2, 4>& uvs,
                            Color color) {
    const Affine2& m = localToScreen;
    // Local y points up, so max.y comes first to match the uvs' top-left start.
    const std::array<Vector2, 4> corners = {m.Apply({min.x, max.y}), m.Apply({max.x, max.y}), m.Apply({max.x, min.y}),
                                            m.Apply({min.x, min.y})};
    if (!DrawList::OnScreen(corners, screenWidth, screenHeight)) return;
    list.AddQuad(texture, corners, uvs, color);
}

}  // namespace quodra
