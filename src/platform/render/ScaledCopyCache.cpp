/*
 * Decides for each draw whether a texture scaled and tinted beforehand can replace the direct one.
 * Find looks the draw up by all its fields and, from the second consecutive frame on, has Make
 * render the copy, within a byte budget and a per-frame pixel limit. EndFrame drops stale entries
 * and advances the frame counter that Find compares against, so it has to follow each frame's
 * draws. Free keeps m_heldBytes in step with the copies alive.
 */
#include "platform/render/ScaledCopyCache.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <string>

namespace quodra {

ScaledCopyCache::ScaledCopyCache(SDL_Renderer* renderer, std::int64_t budgetBytes)
    : m_renderer(renderer), m_budget(budgetBytes) {}

ScaledCopyCache::~ScaledCopyCache() { Clear(); }

SDL_Texture* ScaledCopyCache::Find(const Draw& draw, SDL_Texture* texture) {
    const Key key{draw.source, draw.version, draw.srcX,  draw.srcY,  draw.srcW,  draw.srcH,
                  draw.width,  draw.height,  draw.color, draw.smooth, draw.blends};
    auto [at, added] = m_entries.try_emplace(key);
    Entry& entry = at->second;
    // A second ask within the same frame does not count, as lastFrame already equals m_frame. A
    // new entry is excluded because its lastFrame of 0 would match in frame 1.
    if (!added && entry.lastFrame == m_frame - 1) entry.askedTwice = true;
    entry.lastFrame = m_frame;
    if (entry.copy || !entry.askedTwice) return entry.copy;
    // The first copy of a frame may exceed kMadePerFrame; otherwise a larger draw would never get
    // one.
    const std::int64_t pixels = std::int64_t{draw.width} * draw.height;
    // A frame that starts many sprites at once (a finale) makes their copies over a few frames.
    if (m_heldBytes + pixels * 4 > m_budget || (m_madeThisFrame > 0 && m_madeThisFrame + pixels > kMadePerFrame))
        return nullptr;
    entry.copy = Make(draw, texture);
    if (!entry.copy) return nullptr;
    m_heldBytes += pixels * 4;
    m_madeThisFrame += pixels;
    return entry.copy;
}

SDL_Texture* ScaledCopyCache::Make(const Draw& draw, SDL_Texture* texture) {
    SDL_Texture* copy =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, draw.width, draw.height);
    if (!copy) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    SDL_BlendMode sourceBlend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &sourceBlend);
    const SDL_Rect from{draw.srcX, draw.srcY, draw.srcW, draw.srcH};
    // Written, not blended: the copy holds the tinted texels with their alpha, which a
    // blend of the copy then treats exactly as a blend of the tinted texture would.
    bool made = SDL_SetRenderTarget(m_renderer, copy) == 0;
    made = made && SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0) == 0 && SDL_RenderClear(m_renderer) == 0;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // Red is the top byte: 0xff8000ff gives 255, 128, 0 and alpha 255.
    SDL_SetTextureColorMod(texture, draw.color >> 24, (draw.color >> 16) & 0xff, (draw.color >> 8) & 0xff);
    SDL_SetTextureAlphaMod(texture, draw.color & 0xff);
    made = made && SDL_RenderCopy(m_renderer, texture, &from, nullptr) == 0;
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, sourceBlend);
    // The call stands before made so that the old target is restored even after a failed step.
    made = SDL_SetRenderTarget(m_renderer, target) == 0 && made;
    if (!made) {
        Log::Warning(std::string("[Render] Cannot keep a scaled copy of a texture; it is drawn as it is: ") +
                     SDL_GetError());
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, draw.blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return copy;
}

void ScaledCopyCache::EndFrame() {
    for (auto at = m_entries.begin(); at != m_entries.end();) {
        // With 60 kept frames, an entry last asked for in frame 100 goes at the end of frame 161.
        if (m_frame - at->second.lastFrame > kKeptFrames) {
            Free(at->second);
            at = m_entries.erase(at);
        } else {
            ++at;
        }
    }
    ++m_frame;
    m_madeThisFrame = 0;
}

void ScaledCopyCache::Clear() {
    for (auto& [key, entry] : m_entries) Free(entry);
    m_entries.clear();
}

void ScaledCopyCache::Free(Entry& entry) {
    if (!entry.copy) return;
    int width = 0, height = 0;
    // The size is read back from the texture, giving the same byte count Find added.
    SDL_QueryTexture(entry.copy, nullptr, nullptr, &width, &height);
    m_heldBytes -= std::int64_t{width} * height * 4;
    SDL_DestroyTexture(entry.copy);
    entry.copy = nullptr;
}

}  // namespace quodra
