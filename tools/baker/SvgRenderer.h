// SVG to pixels (librsvg and cairo) and pixels to PNG: the one drawing facility of the
// baker. Every module that turns an SVG source into a picture goes through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quodra::bake {

// 8-bit RGBA, not premultiplied, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class SvgRenderer {
public:
    // The whole document scaled into width x height pixels (its viewBox filling them).
    // Throws BakeError naming the file when it cannot be read or drawn.
    static Image RenderFile(const std::filesystem::path& svg, int width, int height);
    // The same for SVG text; sourceName stands for it in messages.
    static Image RenderText(const std::string& svgText, const std::string& sourceName, int width, int height);
    // The document at its own proportions, its longer side longestSide pixels.
    static Image RenderFileProportional(const std::filesystem::path& svg, int longestSide);
    // PNG bytes (deterministic: the same pixels always give the same bytes).
    static std::vector<std::uint8_t> EncodePng(const Image& image);
};

}  // namespace quodra::bake
