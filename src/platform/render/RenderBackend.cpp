#include "platform/render/RenderBackend.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quodra {

// The renderer, for as long as it exists. GPU copies hold this, not the backend: a
// texture may outlive the renderer, and its copy must then not touch SDL.
struct RenderBackend::Life {
    SDL_Renderer* renderer = nullptr;
};

struct RenderBackend::Scratch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<std::uint8_t> pixels;
};

class RenderBackend::GpuTexture final : public Texture::GpuCopy {
public:
    explicit GpuTexture(std::shared_ptr<Life> life) : m_life(std::move(life)) {}
    ~GpuTexture() override {
        // Destroying the renderer already freed the texture.
        if (m_texture && m_life->renderer) SDL_DestroyTexture(m_texture);
    }

    std::shared_ptr<Life> m_life;
    SDL_Texture* m_texture = nullptr;
    std::uint64_t m_version = 0;  // of the pixels last uploaded (or last failed)
    bool m_failed = false;
    bool m_smooth = false;
    bool m_blends = true;
};

namespace {

bool HasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

}  // namespace

std::unique_ptr<RenderBackend> RenderBackend::ForWindow(SDL_Window* window, std::string* whyNot) {
    SDL_Renderer* renderer = nullptr;
    if (HasGraphicsDevice() || SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        // Blit into the window's framebuffer itself, not through an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        if (whyNot) *whyNot = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<RenderBackend>(new RenderBackend(renderer, nullptr));
}

std::unique_ptr<RenderBackend> RenderBackend::Offscreen(int width, int height, std::string* whyNot) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        if (whyNot) *whyNot = SDL_GetError();
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<RenderBackend>(new RenderBackend(renderer, surface));
}

RenderBackend::RenderBackend(SDL_Renderer* renderer, SDL_Surface* surface)
    : m_renderer(renderer),
      m_surface(surface),
      m_life(std::make_shared<Life>(Life{renderer})),
      m_scratch(std::make_unique<Scratch>()) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

RenderBackend::~RenderBackend() {
    m_life->renderer = nullptr;
    SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int RenderBackend::Width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return std::max(1, w);
}

int RenderBackend::Height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return std::max(1, h);
}

void RenderBackend::Resize(int width, int height) {
    if (!m_surface) return;
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == m_surface->w && height == m_surface->h) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        Log::Error("Cannot resize the offscreen frame to " + std::to_string(width) + "x" + std::to_string(height) +
                   ": " + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    // The textures belonged to the old renderer: their copies see a new Life and redo.
    m_life->renderer = nullptr;
    SDL_DestroyRenderer(m_renderer);
    SDL_FreeSurface(m_surface);
    m_renderer = renderer;
    m_surface = surface;
    m_life = std::make_shared<Life>(Life{renderer});
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void RenderBackend::Clear(Color color) {
    SDL_SetRenderDrawColor(m_renderer, Color::ToByte(color.r), Color::ToByte(color.g), Color::ToByte(color.b),
                           Color::ToByte(color.a));
    SDL_RenderClear(m_renderer);
}

namespace {
constexpr std::size_t kKeptScratchBytes = 4u << 20;
}  // namespace

void* RenderBackend::TextureFor(const Texture& texture) {
    auto* copy = dynamic_cast<GpuTexture*>(texture.Gpu());
    if (!copy || copy->m_life != m_life) {
        texture.SetGpu(std::make_unique<GpuTexture>(m_life));
        copy = static_cast<GpuTexture*>(texture.Gpu());
    }
    if (copy->m_version != texture.Version()) {
        // Only the area changed since the last upload, when the texture can say which.
        std::optional<PixelRect> area;
        if (copy->m_texture && !copy->m_failed) area = texture.ChangedSince(copy->m_version);
        if (!area) area = PixelRect{0, 0, texture.Width(), texture.Height()};
        copy->m_version = texture.Version();
        copy->m_failed = false;
        if (texture.PixelsReleased()) {
            // Drawn before by another renderer, which kept the only copy of its pixels.
            Log::Error("The texture '" + texture.Name() + "' kept no pixels to copy to this renderer");
            copy->m_failed = true;
            return nullptr;
        }
        // ARGB is what the software renderer's surface and most GPU renderers hold, so
        // drawing needs no conversion; the copy converts once per change instead.
        if (!copy->m_texture) {
            copy->m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                texture.Width(), texture.Height());
            if (copy->m_texture) {
                SDL_SetTextureBlendMode(copy->m_texture, SDL_BLENDMODE_BLEND);
                copy->m_smooth = !texture.Smooth();  // forces the scale mode below
            }
        }
        if (!area->Empty()) {
            // Rows are kept top row first: the area's top row is height - (y + h).
            const SDL_Rect rect{area->x, texture.Height() - (area->y + area->height), area->width, area->height};
            std::vector<std::uint8_t>& argb = m_scratch->pixels;
            const int pitch = rect.w * 4;
            argb.resize(static_cast<std::size_t>(pitch) * rect.h);
            const std::uint8_t* from =
                texture.Rgba().data() + (static_cast<std::size_t>(rect.y) * texture.Width() + rect.x) * 4;
            if (!copy->m_texture ||
                SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGBA32, from, texture.Width() * 4,
                                  SDL_PIXELFORMAT_ARGB8888, argb.data(), pitch) != 0 ||
                SDL_UpdateTexture(copy->m_texture, &rect, argb.data(), pitch) != 0) {
                Log::Error("Cannot copy the texture '" + texture.Name() + "' (" + std::to_string(texture.Width()) +
                           "x" + std::to_string(texture.Height()) + ") to the renderer: " + SDL_GetError());
                copy->m_failed = true;
            } else {
                m_uploadedPixels += static_cast<std::int64_t>(rect.w) * rect.h;
                texture.OnUploaded();
            }
            // A full-screen picture's conversion buffer is megabytes: kept only for small ones,
            // which change often (scratch colouring, text).
            if (argb.capacity() > kKeptScratchBytes) std::vector<std::uint8_t>().swap(argb);
        }
    }
    if (copy->m_failed) return nullptr;
    if (copy->m_smooth != texture.Smooth()) {
        copy->m_smooth = texture.Smooth();
        SDL_SetTextureScaleMode(copy->m_texture, copy->m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return copy->m_texture;
}

namespace {

bool Opaque(const std::vector<SDL_Vertex>& vertices, int low, int high) {
    for (int i = low; i <= high; ++i)
        if (vertices[static_cast<std::size_t>(i)].color.a != 255) return false;
    return true;
}

}  // namespace

void RenderBackend::SetBlending(const Texture& texture, bool blends) {
    // An opaque picture drawn opaque is copied, not blended: far cheaper for the software
    // renderer, and the same pixels.
    auto* copy = static_cast<GpuTexture*>(texture.Gpu());
    if (copy->m_blends == blends) return;
    copy->m_blends = blends;
    SDL_SetTextureBlendMode(copy->m_texture, blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void RenderBackend::Draw(const DrawList& list) {
    m_drawCalls = 0;
    m_uploadedPixels = 0;
    const std::vector<DrawVertex>& vertices = list.Vertices();
    const std::vector<int>& indices = list.Indices();
    std::vector<SDL_Vertex>& converted = m_scratch->vertices;
    converted.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const DrawVertex& v = vertices[i];
        converted[i] = {{v.position.x, v.position.y},
                        {Color::ToByte(v.color.r), Color::ToByte(v.color.g), Color::ToByte(v.color.b),
                         Color::ToByte(v.color.a)},
                        {v.uv.x, v.uv.y}};
    }
    const int vertexCount = static_cast<int>(vertices.size());
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    for (const DrawCommand& command : list.Commands()) {
        if (command.indexCount == 0) continue;
        const std::size_t end = std::size_t{command.firstIndex} + command.indexCount;
        // A command's own vertices, found from its indices, so SDL only walks those.
        int low = vertexCount, high = -1;
        bool valid = end <= indices.size();
        for (std::size_t i = command.firstIndex; valid && i < end; ++i) {
            const int index = indices[i];
            valid = index >= 0 && index < vertexCount;
            low = std::min(low, index);
            high = std::max(high, index);
        }
        if (!valid) {
            if (!m_reportedBadIndices)
                Log::Error("Draw list: a command refers to vertices or indices it does not have; it is not drawn");
            m_reportedBadIndices = true;
            continue;
        }
        SDL_Texture* texture = nullptr;
        if (command.texture) {
            texture = static_cast<SDL_Texture*>(TextureFor(*command.texture));
            if (!texture) continue;
            SetBlending(*command.texture, !command.texture->Opaque() || !Opaque(converted, low, high));
        }
        if (command.clip) {
            if (command.clip->width <= 0 || command.clip->height <= 0) continue;
            const SDL_Rect rect{command.clip->x, command.clip->y, command.clip->width, command.clip->height};
            SDL_RenderSetClipRect(m_renderer, &rect);
        } else {
            SDL_RenderSetClipRect(m_renderer, nullptr);
        }
        std::vector<int>& rebased = m_scratch->indices;
        rebased.resize(command.indexCount);
        for (std::size_t i = 0; i < command.indexCount; ++i) rebased[i] = indices[command.firstIndex + i] - low;
        SDL_RenderGeometry(m_renderer, texture, converted.data() + low, high - low + 1, rebased.data(),
                           static_cast<int>(rebased.size()));
        ++m_drawCalls;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void RenderBackend::Present() { SDL_RenderPresent(m_renderer); }

std::shared_ptr<Texture> RenderBackend::ReadFrame() const {
    const int width = Width();
    const int height = Height();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) {
        Log::Error(std::string("Cannot read the frame back from the renderer: ") + SDL_GetError());
        return nullptr;
    }
    return Texture::FromRgba(width, height, std::move(pixels), "frame");
}

}  // namespace quodra
