/*
 * Keeps a picture's RGBA bytes with a version number, a short record of changed areas and a cached
 * survey of its alpha. The factory functions build it through the private constructor; edits
 * reported to MarkChanged take a new version, and a reader holding an older one asks ChangedSince
 * what to refresh. Bytes are stored top row first while pixel coordinates count from the bottom,
 * so GetPixel, SetPixel and Survey flip the row.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

namespace quodra {

namespace {

// One sequence for every texture: textures may be made on the asset workers.
std::uint64_t NextVersion() {
    // The first version handed out is 1, so a reader that starts from 0 is told to refresh the
    // whole texture.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : m_name(std::move(name)),
      m_width(width),
      m_height(height),
      m_rgba(std::move(rgba)),
      m_version(NextVersion()),
      m_recordFrom(m_version) {}

namespace {
// Enough for the changes of a few frames; an older reader refreshes everything.
constexpr std::size_t kChangeRecord = 64;
}  // namespace

// Older areas no longer describe the difference, so the record restarts here and ChangedSince
// answers nullopt for any earlier version.
void Texture::MarkChanged() {
    m_version = NextVersion();
    m_changes.clear();
    m_recordFrom = m_version;
    m_coverage.known = false;
}

void Texture::MarkChanged(PixelRect area) {
    area = area.Intersect({0, 0, m_width, m_height});
    if (area.Empty()) return;
    m_version = NextVersion();
    // The written area may now hold visible pixels, so the rectangle grows without a look at them:
    // it may become too large, not too small. Unknown coverage stays unknown for the next Survey.
    if (m_coverage.known) {
        m_coverage.visible = m_coverage.visible.Union(area);
        m_coverage.opaque = false;
    }
    m_changes.push_back({m_version, area});
    // A reader at the dropped change's version already has that change, so the record still serves
    // it. After a whole change at 10 and area changes 11 to 75, entry 11 goes: a reader at 11 gets
    // the union of 12 to 75, one at 10 gets nullopt.
    if (m_changes.size() > kChangeRecord) {
        m_recordFrom = m_changes.front().version;
        m_changes.pop_front();
    }
}

std::optional<PixelRect> Texture::ChangedSince(std::uint64_t version) const {
    if (version == m_version) return PixelRect{};
    if (version < m_recordFrom || version > m_version) return std::nullopt;
    PixelRect area;
    // Versions rise along the record, so the walk from the newest can stop at the first entry the
    // reader has. With entries 5, 8 and 9, version 5 joins the areas of 9 and 8.
    for (auto it = m_changes.rbegin(); it != m_changes.rend() && it->version > version; ++it)
        area = area.Union(it->area);
    return area;
}

void Texture::SetSmooth(bool smooth) {
    if (smooth == m_smooth) return;
    m_smooth = smooth;
    // The pixels are the same but draw differently, so the version must rise.
    MarkChanged();
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        Log::Error("Cannot load the picture " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("Cannot convert the picture " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    const int width = rgba->w;
    const int height = rgba->h;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while m_rgba has
    // no padding between rows.
    for (int row = 0; row < height; ++row) {
        const auto* source = static_cast<const std::uint8_t*>(rgba->pixels) + row * rgba->pitch;
        std::copy_n(source, width * 4, pixels.begin() + static_cast<std::ptrdiff_t>(row) * width * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    std::shared_ptr<Texture> texture(new Texture(width, height, std::move(pixels), file.filename().string()));
    texture->Survey();  // on the loading thread, not at the first draw
    return texture;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill) {
    width = std::max(1, width);
    height = std::max(1, height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t channels[4] = {Color::ToByte(fill.r), Color::ToByte(fill.g), Color::ToByte(fill.b),
                                      Color::ToByte(fill.a)};
    // The remainder picks the channel: byte 6 is the blue of the second pixel, as 6 % 4 is 2.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = channels[i % 4];
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(pixels), {}));
}

std::shared_ptr<Texture> Texture::FromRgba(int width, int height, std::vector<std::uint8_t> pixels, std::string name) {
    // The sign tests come first: a negative size cast to size_t would turn into a huge number.
    if (width < 1 || height < 1 || pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::Error("Texture " + name + ": " + std::to_string(pixels.size()) + " bytes do not make " +
                   std::to_string(width) + "x" + std::to_string(height) + " RGBA pixels");
        return nullptr;
    }
    std::shared_ptr<Texture> texture(new Texture(width, height, std::move(pixels), std::move(name)));
    texture->Survey();  // on the loading thread, not at the first draw
    return texture;
}

PixelRect Texture::VisibleArea() const {
    Survey();
    return m_coverage.visible;
}

bool Texture::Opaque() const {
    Survey();
    return m_coverage.opaque;
}

void Texture::Survey() const {
    if (m_coverage.known) return;
    m_coverage.known = true;
    if (m_pixelsReleased) {  // nothing left to look at: assume every pixel shows and blends
        m_coverage.visible = {0, 0, m_width, m_height};
        m_coverage.opaque = false;
        return;
    }
    int top = m_height, bottom = -1, left = m_width, right = -1;  // rows counted from the top
    bool opaque = true;
    for (int row = 0; row < m_height; ++row) {
        const std::uint8_t* alpha = m_rgba.data() + static_cast<std::size_t>(row) * m_width * 4 + 3;
        int first = -1, last = -1;
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t a = alpha[static_cast<std::size_t>(x) * 4];
            // Must come before the skip below, or a fully transparent pixel would leave the
            // texture counted as opaque.
            opaque = opaque && a == 255;
            if (a == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        top = std::min(top, row);
        bottom = row;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    m_coverage.opaque = opaque;
    // Flips to a bottom-left origin: with height 10 and visible rows 2 to 4, y is 10 - 1 - 4 = 5
    // and the height is 3. A bottom still at -1 means no pixel shows.
    m_coverage.visible = bottom < 0 ? PixelRect{} : PixelRect{left, m_height - 1 - bottom, right - left + 1,
                                                               bottom - top + 1};
}

void Texture::OnUploaded() const {
    if (!m_displayOnly || m_pixelsReleased) return;
    Survey();  // while the pixels are still here
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m_rgba);
    m_pixelsReleased = true;
}

Color Texture::GetPixel(int x, int y) const {
    if (m_pixelsReleased) return Color::Clear();
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    // In a 4x3 texture, pixel (1, 0) lies in stored row 2: (2 * 4 + 1) * 4 = byte 36.
    const std::size_t offset = (static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4;
    return Color::FromBytes(m_rgba[offset], m_rgba[offset + 1], m_rgba[offset + 2], m_rgba[offset + 3]);
}

void Texture::SetPixel(int x, int y, Color color) {
    // Unlike GetPixel this does not clamp, so a stray write cannot colour an edge pixel.
    if (m_pixelsReleased || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const std::size_t offset = (static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4;
    m_rgba[offset] = Color::ToByte(color.r);
    m_rgba[offset + 1] = Color::ToByte(color.g);
    m_rgba[offset + 2] = Color::ToByte(color.b);
    m_rgba[offset + 3] = Color::ToByte(color.a);
    MarkChanged({x, y, 1, 1});
}

bool Texture::SavePng(const std::filesystem::path& file) const {
    if (m_pixelsReleased) {
        Log::Error("Cannot save the picture " + file.string() + ": '" + m_name + "' kept no pixels after drawing");
        return false;
    }
    // SDL only reads the pixels through the surface; it does not keep or change them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(m_rgba.data()), m_width,
                                                              m_height, 32, m_width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error("Cannot save the picture " + file.string() + ": " + SDL_GetError());
        return false;
    }
    // IMG_SavePNG returns 0 on success. The surface is freed on both outcomes, and the bytes stay
    // with m_rgba.
    const bool saved = IMG_SavePNG(surface, file.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) Log::Error("Cannot save the picture " + file.string() + ": " + IMG_GetError());
    return saved;
}

}  // namespace quodra
