#include "platform/render/RenderBackend.h"

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/ScaledCopyCache.h"
#include "platform/render/SoftwareQuads.h"
#include "platform/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cmath>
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

namespace {

// A quad of one colour showing an upright rectangle of texels: upright and the right way
// round, what SDL's software renderer can draw as a copy of a rectangle; else turned.
struct Rectangle {
    SDL_FRect to;
    SDL_Rect from;
    SDL_Color color;
    // Not upright (turned, sheared or mirrored): drawn by SoftwareQuads from these.
    bool turned = false;
    SoftwareQuads::Quad quad;
    const int* six = nullptr;  // its indices into the frame's vertices
};

}  // namespace

struct RenderBackend::Scratch {
    std::vector<SDL_Vertex> vertices;
    std::vector<Rectangle> rectangles;
    std::vector<int> indices;
    std::vector<std::uint8_t> pixels;
};

class RenderBackend::GpuTexture final : public Texture::GpuCopy {
public:
    explicit GpuTexture(std::shared_ptr<Life> life) : m_life(std::move(life)), m_id(++s_lastId) {}
    ~GpuTexture() override {
        // Destroying the renderer already freed the texture.
        if (m_texture && m_life->renderer) SDL_DestroyTexture(m_texture);
    }

    std::shared_ptr<Life> m_life;
    const std::uint64_t m_id;  // names it to the scaled copies; never reused, unlike its address
    SDL_Texture* m_texture = nullptr;
    std::uint64_t m_version = 0;  // of the pixels last uploaded (or last failed)
    bool m_failed = false;
    bool m_smooth = false;
    bool m_blends = true;

private:
    static inline std::atomic<std::uint64_t> s_lastId{0};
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
    MakeCopyCache();
}

RenderBackend::~RenderBackend() {
    m_copies.reset();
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
    m_copies.reset();
    m_life->renderer = nullptr;
    SDL_DestroyRenderer(m_renderer);
    SDL_FreeSurface(m_surface);
    m_renderer = renderer;
    m_surface = surface;
    m_life = std::make_shared<Life>(Life{renderer});
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    MakeCopyCache();
}

void RenderBackend::MakeCopyCache() {
    // GPU renderers scale and tint for nothing; SDL's software renderer does it per pixel.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (software && (info.flags & SDL_RENDERER_TARGETTEXTURE) && !SDL_GetHint("QUODRA_NO_SCALED_COPIES"))
        m_copies = std::make_unique<ScaledCopyCache>(m_renderer);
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
            // The software renderer's textures are read back for turned quads (SoftwareQuads):
            // a streaming one can be locked, and there locking gives its pixels as they are.
            const int access = m_copies ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
            copy->m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, access,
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

// The quad of six indices (two triangles over four corners sharing a diagonal), or none.
std::optional<Rectangle> AsRectangle(const std::vector<SDL_Vertex>& vertices, const int* six, int width,
                                     int height) {
    int corners[4];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        const int index = six[i];
        if (std::find(corners, corners + count, index) != corners + count) continue;
        if (count == 4) return std::nullopt;
        corners[count++] = index;
    }
    if (count != 4) return std::nullopt;
    // Two triangles over one corner twice would leave half the quad empty: they must share a diagonal.
    int shared = 0;
    for (int i = 0; i < 3; ++i) shared += std::find(six + 3, six + 6, six[i]) != six + 6;
    if (shared != 2) return std::nullopt;

    // The corners by their place in the texture: [right][bottom].
    const SDL_Vertex* at[2][2] = {};
    float u0 = 2.0f, u1 = -1.0f, v0 = 2.0f, v1 = -1.0f;
    for (int index : corners) {
        const SDL_FPoint& uv = vertices[static_cast<std::size_t>(index)].tex_coord;
        u0 = std::min(u0, uv.x), u1 = std::max(u1, uv.x), v0 = std::min(v0, uv.y), v1 = std::max(v1, uv.y);
    }
    for (int index : corners) {
        const SDL_Vertex& corner = vertices[static_cast<std::size_t>(index)];
        const bool right = corner.tex_coord.x == u1, bottom = corner.tex_coord.y == v1;
        if ((!right && corner.tex_coord.x != u0) || (!bottom && corner.tex_coord.y != v0)) return std::nullopt;
        if (at[right][bottom]) return std::nullopt;
        at[right][bottom] = &corner;
    }
    if (!(at[0][0] && at[0][1] && at[1][0] && at[1][1])) return std::nullopt;
    for (const SDL_Vertex* corner : {at[0][1], at[1][0], at[1][1]})
        if (std::memcmp(&corner->color, &at[0][0]->color, sizeof corner->color) != 0) return std::nullopt;

    const SDL_FPoint topLeft = at[0][0]->position, topRight = at[1][0]->position;
    const SDL_FPoint bottomLeft = at[0][1]->position, bottomRight = at[1][1]->position;
    constexpr float kExact = 1e-3f;  // pixels; transforms leave rounding dust
    const auto same = [](float a, float b) { return std::abs(a - b) <= kExact; };
    // Any affine picture of the texels is a parallelogram.
    if (!same(bottomRight.x, topRight.x + bottomLeft.x - topLeft.x) ||
        !same(bottomRight.y, topRight.y + bottomLeft.y - topLeft.y))
        return std::nullopt;
    const bool upright = same(topRight.y, topLeft.y) && same(bottomLeft.x, topLeft.x) &&
                         bottomRight.x - topLeft.x >= 1.0f && bottomRight.y - topLeft.y >= 1.0f;
    if (!upright) {
        Rectangle turned;
        turned.turned = true;
        const SDL_Color c = at[0][0]->color;
        turned.quad = {.topLeft = {topLeft.x, topLeft.y}, .topRight = {topRight.x, topRight.y},
                       .bottomLeft = {bottomLeft.x, bottomLeft.y}, .u0 = u0, .v0 = v0, .u1 = u1, .v1 = v1,
                       .r = c.r, .g = c.g, .b = c.b, .a = c.a};
        return turned;
    }

    // A rectangle copy takes whole texels, so an edge between texels (a jigsaw's thirds)
    // goes to the nearest one, on both of its sides alike.
    const long x0 = std::lround(u0 * width), x1 = std::lround(u1 * width);
    const long y0 = std::lround(v0 * height), y1 = std::lround(v1 * height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    Rectangle rectangle;
    rectangle.from = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0)};
    rectangle.color = at[0][0]->color;
    rectangle.to = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    rectangle.quad = {.topLeft = {topLeft.x, topLeft.y}, .topRight = {topRight.x, topRight.y},
                      .bottomLeft = {bottomLeft.x, bottomLeft.y}, .u0 = u0, .v0 = v0, .u1 = u1, .v1 = v1,
                      .r = rectangle.color.r, .g = rectangle.color.g, .b = rectangle.color.b,
                      .a = rectangle.color.a};
    return rectangle;
}

// Quads drawn straight into the frame: SDL's queue is flushed and the texture locked once
// for a run of them, and let go before SDL draws again.
class StraightRun {
public:
    StraightRun(SDL_Renderer* renderer, SDL_Surface& target) : m_renderer(renderer), m_target(target) {}
    ~StraightRun() { End(); }
    StraightRun(const StraightRun&) = delete;
    StraightRun& operator=(const StraightRun&) = delete;

    // False when the texture's pixels cannot be read.
    bool Draw(SDL_Texture* texture, const SoftwareQuads::Quad& quad) {
        if (texture != m_texture && !Begin(texture)) return false;
        SoftwareQuads::Draw(m_frame, m_clipped ? &m_clip : nullptr, m_texels, quad);
        return true;
    }
    void End() {
        if (!m_texture) return;
        if (m_surfaceLocked) SDL_UnlockSurface(&m_target);
        SDL_UnlockTexture(m_texture);
        m_texture = nullptr;
        m_surfaceLocked = false;
    }

private:
    bool Begin(SDL_Texture* texture) {
        End();
        // What SDL has queued goes first, so the frame keeps its order.
        SDL_RenderFlush(m_renderer);
        void* pixels = nullptr;
        int pitch = 0, width = 0, height = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        m_texture = texture;
        m_texels = {static_cast<const std::uint32_t*>(pixels), pitch / 4, width, height};
        m_surfaceLocked = SDL_MUSTLOCK(&m_target) && SDL_LockSurface(&m_target) == 0;
        m_frame = {static_cast<std::uint32_t*>(m_target.pixels), m_target.pitch / 4, m_target.w, m_target.h};
        SDL_Rect clip;
        SDL_RenderGetClipRect(m_renderer, &clip);
        m_clip = {clip.x, clip.y, clip.w, clip.h};
        m_clipped = SDL_RenderIsClipEnabled(m_renderer);
        return true;
    }

    SDL_Renderer* m_renderer;
    SDL_Surface& m_target;
    SDL_Texture* m_texture = nullptr;  // locked while set
    SoftwareQuads::Texels m_texels;
    SoftwareQuads::Target m_frame;
    SoftwareQuads::Area m_clip;
    bool m_clipped = false;
    bool m_surfaceLocked = false;
};

}  // namespace

bool RenderBackend::DrawQuads(const Texture& texture, const std::vector<int>& indices, std::size_t first,
                                     std::size_t count) {
    if (!m_copies || count % 6 != 0) return false;
    auto* copy = static_cast<GpuTexture*>(texture.Gpu());
    std::vector<Rectangle>& rectangles = m_scratch->rectangles;
    rectangles.clear();
    for (std::size_t i = first; i < first + count; i += 6) {
        const std::optional<Rectangle> rectangle =
            AsRectangle(m_scratch->vertices, indices.data() + i, texture.Width(), texture.Height());
        if (!rectangle) return false;
        rectangles.push_back(*rectangle);
        rectangles.back().six = indices.data() + i;
    }
    SDL_Surface* target = FrameSurface();
    if (!target && std::any_of(rectangles.begin(), rectangles.end(), [](const Rectangle& r) { return r.turned; }))
        return false;
    std::optional<StraightRun> straight;
    if (target) straight.emplace(m_renderer, *target);
    for (Rectangle& r : rectangles) {
        r.quad.blends = copy->m_blends;
        r.quad.smooth = copy->m_smooth;
        ++m_drawCalls;
        if (r.turned) {
            if (straight->Draw(copy->m_texture, r.quad)) continue;
            // Its pixels could not be read: SDL draws it, as two triangles.
            straight->End();
            SDL_RenderGeometry(m_renderer, copy->m_texture, m_scratch->vertices.data(),
                               static_cast<int>(m_scratch->vertices.size()), r.six, 6);
            continue;
        }
        // The software renderer draws a rectangle at its position and size cut to whole pixels.
        const int width = static_cast<int>(r.to.w), height = static_cast<int>(r.to.h);
        const bool plain = width == r.from.w && height == r.from.h && r.color.r == 255 && r.color.g == 255 &&
                           r.color.b == 255 && r.color.a == 255;
        SDL_Texture* prescaled = nullptr;
        std::uint8_t fadeBy = 255;
        if (!plain && width > 0 && height > 0) {
            ScaledCopyCache::Draw draw{
                .source = copy->m_id,
                .version = copy->m_version,
                .srcX = r.from.x, .srcY = r.from.y, .srcW = r.from.w, .srcH = r.from.h,
                .width = width, .height = height,
                .color = (std::uint32_t{r.color.r} << 24) | (std::uint32_t{r.color.g} << 16) |
                         (std::uint32_t{r.color.b} << 8) | r.color.a,
                .smooth = copy->m_smooth,
                .blends = copy->m_blends};
            prescaled = m_copies->Find(draw, copy->m_texture);
            // A fade (the alpha alone changing every frame) draws one copy tinted but not
            // faded, faded as it is drawn; a steady alpha has its own copy, drawn faster.
            if (!prescaled && r.color.a != 255) {
                draw.color |= 0xff;
                prescaled = m_copies->Find(draw, copy->m_texture);
                fadeBy = r.color.a;
            }
        }
        // A size or tint that changes every frame (a tween) is drawn straight, without SDL's
        // tinted stretch through a temporary surface; only faded, SDL's stretch is the faster.
        const bool tinted = r.color.r != 255 || r.color.g != 255 || r.color.b != 255;
        if (!prescaled && tinted && straight && straight->Draw(copy->m_texture, r.quad)) continue;
        if (straight) straight->End();
        if (prescaled) {
            SDL_SetTextureAlphaMod(prescaled, fadeBy);
            SDL_RenderCopyF(m_renderer, prescaled, nullptr, &r.to);
            ++m_prescaledDraws;
        } else {
            SDL_SetTextureColorMod(copy->m_texture, r.color.r, r.color.g, r.color.b);
            SDL_SetTextureAlphaMod(copy->m_texture, r.color.a);
            SDL_RenderCopyF(m_renderer, copy->m_texture, &r.from, &r.to);
            SDL_SetTextureColorMod(copy->m_texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(copy->m_texture, 255);
        }
    }
    return true;
}

SDL_Surface* RenderBackend::FrameSurface() const {
    SDL_Surface* target = m_surface;
    if (!target)
        if (SDL_Window* window = SDL_RenderGetWindow(m_renderer)) target = SDL_GetWindowSurface(window);
    const Uint32 format = target ? target->format->format : 0;
    const bool argb = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (!argb || target->pitch % 4 != 0 || SDL_GetRenderTarget(m_renderer)) return nullptr;
    return target;
}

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
    m_prescaledDraws = 0;
    m_uploadedPixels = 0;
    if (m_copies) m_copies->EndFrame();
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
        if (command.texture && DrawQuads(*command.texture, indices, command.firstIndex, command.indexCount))
            continue;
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
