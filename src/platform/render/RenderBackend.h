// Draws the frame's DrawList with SDL's 2D renderer: accelerated with vsync on a window
// where there is a graphics device, else the software renderer (into the window's own
// framebuffer, or into a memory surface for headless runs and tests).
// Textures are copied to the renderer when first drawn and again where they change; each
// keeps its smooth or nearest sampling, and blending is for straight alpha.
#pragma once

#include "platform/core/Color.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace quodra {

class DrawList;
class ScaledCopyCache;
class Texture;

class RenderBackend {
public:
    // A renderer for the window: accelerated with vsync, else software. Without a graphics
    // device (a Linux machine with no render node, as under Xvfb) "accelerated" would be
    // the same CPU drawing behind a slow OpenGL start, so the software renderer draws
    // straight into the window. SDL_RENDER_DRIVER, when set, chooses instead. Null when
    // SDL can make neither; whyNot (if given) then says why.
    static std::unique_ptr<RenderBackend> ForWindow(SDL_Window* window, std::string* whyNot = nullptr);
    // The software renderer drawing into a surface of width x height pixels (sizes below 1
    // become 1). Needs no window or video driver. Null on failure, as above.
    static std::unique_ptr<RenderBackend> Offscreen(int width, int height, std::string* whyNot = nullptr);

    ~RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;

    // Size of what is drawn on, pixels (at least 1 x 1).
    int Width() const;
    int Height() const;
    bool IsOffscreen() const { return m_surface != nullptr; }
    // Offscreen only: a new surface of this size (its content starts black). A window's
    // renderer follows the window by itself.
    void Resize(int width, int height);

    void Clear(Color color);
    // Draws every command in order. Commands whose texture cannot be copied to the
    // renderer, or whose indices leave the vertex list, are skipped with one error line.
    void Draw(const DrawList& list);
    void Present();

    // What has been drawn since the last Present (offscreen: what was last drawn), as a
    // texture: (0, 0) is the bottom-left pixel. Null, with an error line, on failure.
    std::shared_ptr<Texture> ReadFrame() const;

    SDL_Renderer* Renderer() const { return m_renderer; }

    // Draw calls issued by the last Draw.
    int LastDrawCalls() const { return m_drawCalls; }
    // Texture pixels the last Draw copied to the renderer: a texture that changed is
    // copied again only over the area it says changed (Texture::MarkChanged(area)).
    std::int64_t LastUploadedPixels() const { return m_uploadedPixels; }
    // Quads the last Draw drew from copies already scaled and tinted (software renderer).
    int LastPrescaledDraws() const { return m_prescaledDraws; }

private:
    struct Life;
    struct Scratch;
    class GpuTexture;

    RenderBackend(SDL_Renderer* renderer, SDL_Surface* surface);
    void MakeCopyCache();
    void* TextureFor(const Texture& texture);  // SDL_Texture*, or null when it cannot be made
    void SetBlending(const Texture& texture, bool blends);
    // Software renderer: draws a command made only of quads (two triangles showing a
    // rectangle of texels): an upright one as a copy of a rectangle, from a copy already
    // scaled and tinted where one is kept, else straight into the frame (SoftwareQuads), as
    // a turned one. False (nothing drawn) for any other command.
    bool DrawQuads(const Texture& texture, const std::vector<int>& indices, std::size_t first, std::size_t count);
    SDL_Surface* FrameSurface() const;  // what quads are drawn straight into, or null when they cannot be

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // offscreen target, owned
    std::shared_ptr<Life> m_life;      // shared with the GPU copies, which may outlive us
    std::unique_ptr<Scratch> m_scratch;
    std::unique_ptr<ScaledCopyCache> m_copies;  // software renderer only
    int m_drawCalls = 0;
    int m_prescaledDraws = 0;
    std::int64_t m_uploadedPixels = 0;
    bool m_reportedBadIndices = false;
};

}  // namespace quodra
