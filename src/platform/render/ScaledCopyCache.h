// For the software renderer: copies of textures already scaled and tinted to the size and
// colour a frame draws them at. SDL's software renderer stretches (through a temporary
// surface when it filters) and tints every pixel of a scaled or tinted quad on every
// frame; a copy made once is then drawn 1:1, a plain copy or SDL's fast alpha blend, for
// the same pixels. A copy is made only for a draw asked for in two frames running (a
// sprite that keeps its size while it moves, a backdrop); one not drawn for a while is
// freed, and the copies together stay under a budget.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace quodra {

class ScaledCopyCache {
public:
    struct Draw {
        std::uint64_t source = 0;   // the texture's identity, never reused
        std::uint64_t version = 0;  // of its pixels: a change makes a new copy
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // texels
        int width = 0, height = 0;                   // pixels drawn
        std::uint32_t color = 0xffffffff;            // RGBA multiplying the texture
        bool smooth = true;
        bool blends = true;  // the copy is blended when drawn (else copied)

    };

    explicit ScaledCopyCache(SDL_Renderer* renderer, std::int64_t budgetBytes = kDefaultBudget);
    ~ScaledCopyCache();
    ScaledCopyCache(const ScaledCopyCache&) = delete;
    ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;

    // The ready copy for draw, made from texture now when the same draw was asked for in
    // the frame before; null when it should be drawn directly this time.
    SDL_Texture* Find(const Draw& draw, SDL_Texture* texture);
    // Frees the copies no frame has drawn for a while. Called once a frame.
    void EndFrame();
    // Every copy goes (the renderer is going, or its textures are).
    void Clear();

    std::int64_t HeldBytes() const { return m_heldBytes; }
    std::size_t Count() const { return m_entries.size(); }

    static constexpr std::int64_t kDefaultBudget = std::int64_t{128} << 20;
    static constexpr long kKeptFrames = 60;  // a copy not drawn for this long is freed
    static constexpr std::int64_t kMadePerFrame = 1920 * 1080;  // pixels of new copies a frame

private:
    struct Entry {
        SDL_Texture* copy = nullptr;
        long lastFrame = 0;  // last frame it was asked for
        bool askedTwice = false;
    };
    using Key = std::tuple<std::uint64_t, std::uint64_t, int, int, int, int, int, int, std::uint32_t, bool, bool>;

    SDL_Texture* Make(const Draw& draw, SDL_Texture* texture);
    void Free(Entry& entry);

    SDL_Renderer* m_renderer;
    std::int64_t m_budget;
    std::int64_t m_heldBytes = 0;
    long m_frame = 1;
    std::int64_t m_madeThisFrame = 0;
    std::map<Key, Entry> m_entries;
};

}  // namespace quodra
