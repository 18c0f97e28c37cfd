// A picture in memory: RGBA pixels the program can read and change, and a copy on the
// GPU made (and refreshed after changes) when it is first drawn.
#pragma once

#include "platform/core/Color.h"
#include "platform/render/PixelRect.h"

#include <cstdint>
#include <filesystem>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {

class Texture {
public:
    // Loads a PNG. On failure logs one error naming the file and returns null.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& file);
    // A texture of the given size, every pixel `fill`. Sizes below 1 become 1.
    static std::shared_ptr<Texture> Create(int width, int height, Color fill = Color::Clear());
    // From 8-bit RGBA rows, top row first (as PNG stores them); pixels.size() must be
    // width * height * 4, else null with an error line.
    static std::shared_ptr<Texture> FromRgba(int width, int height, std::vector<std::uint8_t> pixels,
                                             std::string name = {});

    ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // (0, 0) is the bottom-left pixel, as in world space. Outside the texture: clamped
    // to the nearest edge pixel.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);  // ignored outside the texture

    // 8-bit RGBA rows, top row first. After writing through MutableRgba, call MarkChanged,
    // with the area written when it is known, so that the renderer's copy is refreshed
    // only there (bottom-left origin, clipped to the texture).
    const std::vector<std::uint8_t>& Rgba() const { return m_rgba; }
    std::vector<std::uint8_t>& MutableRgba() { return m_rgba; }
    void MarkChanged();
    void MarkChanged(PixelRect area);
    // The area changed after `version` (empty when nothing changed), or nullopt when the
    // whole texture must count as changed: a change without an area, or one older than
    // the change record reaches.
    std::optional<PixelRect> ChangedSince(std::uint64_t version) const;
    // New at every change, and never the same for two textures of the process, so the GPU
    // copy knows when to refresh and a frame drawn with the same versions looks the same.
    std::uint64_t Version() const { return m_version; }

    // The smallest rectangle holding every pixel that is not fully transparent (empty when
    // there is none; bottom-left origin), and whether every pixel is fully opaque: what a
    // draw may leave out, and whether it must blend. Worked out from the pixels when first
    // asked after a whole change (a loaded picture has it already); a change of an area
    // only widens the rectangle and stops counting as opaque, so painting never rescans.
    PixelRect VisibleArea() const;
    bool Opaque() const;

    // Smooth (bilinear) or nearest sampling when scaled. Smooth by default.
    bool Smooth() const { return m_smooth; }
    void SetSmooth(bool smooth);

    // The renderer's copy; only the render backend touches it (it derives from this).
    struct GpuCopy {
        virtual ~GpuCopy() = default;
    };
    // A cache beside the pixels, so it may be set on a const texture.
    GpuCopy* Gpu() const { return m_gpu.get(); }
    void SetGpu(std::unique_ptr<GpuCopy> gpu) const { m_gpu = std::move(gpu); }

    // Writes the pixels as a PNG. False, with an error line naming the file, on failure.
    bool SavePng(const std::filesystem::path& file) const;

    // A picture only shown, never read (a full-screen background): its pixels go once the
    // renderer has its copy, which halves what it takes. Afterwards Rgba() is empty,
    // GetPixel reads clear, SetPixel does nothing and SavePng fails.
    void SetDisplayOnly(bool displayOnly) { m_displayOnly = displayOnly; }
    bool DisplayOnly() const { return m_displayOnly; }
    bool PixelsReleased() const { return m_pixelsReleased; }
    // The renderer calls it once its copy holds the pixels; only a display-only texture
    // lets them go.
    void OnUploaded() const;

private:
    Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name);
    void Survey() const;

    std::string m_name;
    int m_width;
    int m_height;
    mutable std::vector<std::uint8_t> m_rgba;  // empty once released
    std::uint64_t m_version;
    // Changes with an area since the last whole change, oldest first; ChangedSince answers
    // for every version from m_recordFrom on.
    struct Change {
        std::uint64_t version;
        PixelRect area;
    };
    std::deque<Change> m_changes;
    std::uint64_t m_recordFrom;
    struct Coverage {
        bool known = false;
        PixelRect visible;
        bool opaque = false;
    };
    mutable Coverage m_coverage;
    bool m_smooth = true;
    bool m_displayOnly = false;
    mutable bool m_pixelsReleased = false;
    mutable std::unique_ptr<GpuCopy> m_gpu;
};

}  // namespace quodra
