/*
 * Rasterises SVG documents onto a Canvas and encodes pixel images as PNG in memory. The three
 * Render functions differ in where the document comes from and how the size is chosen, then share
 * one helper that draws the whole document. EncodePng is independent of them: it checks the image,
 * owns the libpng structures and leaves the calls that can jump to WritePng.
 */
#include "SvgRenderer.h"

#include "BakeError.h"
#include "Canvas.h"
#include "SvgDocument.h"

#include <png.h>

#include <csetjmp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quodra::bake {
namespace {

Image Render(const SvgDocument& document, int width, int height) {
    Canvas canvas(width, height);
    document.Draw(canvas.Context(), "", width, height);
    return canvas.ToImage();
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports a failure by longjmp back here; nothing in this frame needs a destructor.
bool WritePng(png_structp png, png_infop info, const Image& image, std::vector<std::uint8_t>* bytes) {
    // setjmp returns 0 on the first pass and non-zero after a libpng error, which turns the jump
    // into a plain false. bytes may then hold part of a PNG; EncodePng throws instead of returning
    // it.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, bytes, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

Image SvgRenderer::RenderFile(const std::filesystem::path& svg, int width, int height) {
    return Render(SvgDocument::FromFile(svg), width, height);
}

Image SvgRenderer::RenderText(const std::string& svgText, const std::string& sourceName, int width, int height) {
    return Render(SvgDocument(svgText, sourceName), width, height);
}

Image SvgRenderer::RenderFileProportional(const std::filesystem::path& svg, int longestSide) {
    const SvgDocument document = SvgDocument::FromFile(svg);
    // A 200x100 document with longestSide 50 gets scale 0.25 and becomes 50x25. For 1000x1 at 100
    // the height rounds to 0, so the minimum of 1 keeps the canvas drawable.
    const double scale = longestSide / std::max(document.Width(), document.Height());
    const int width = std::max(1, static_cast<int>(std::lround(document.Width() * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(document.Height() * scale)));
    return Render(document, width, height);
}

std::vector<std::uint8_t> SvgRenderer::EncodePng(const Image& image) {
    // WritePng takes row pointers straight from rgba, so a buffer shorter than width x height x 4
    // would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw std::invalid_argument("an image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                    " pixels with " + std::to_string(image.rgba.size()) + " bytes cannot be encoded");
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng cannot start an encoder");
    }
    const bool written = WritePng(png, info, image, &bytes);
    // Freed before the result is tested, so success and failure both release the encoder.
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("libpng failed to encode an image");
    return bytes;
}

}  // namespace quodra::bake
