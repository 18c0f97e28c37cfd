/*
 * Owns a cairo surface with its drawing context and converts pixels both ways between cairo's
 * premultiplied 32-bit format and straight-alpha RGBA bytes. The image constructor delegates to
 * the sized one and then fills the surface; ToImage does the reverse.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quodra::bake {

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_context(cairo_create(m_surface)) {
    // Cairo reports failure through a status, not a null pointer. The destructor does not run when
    // this constructor throws, so both objects are released here.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS || cairo_status(m_context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_context);
        cairo_surface_destroy(m_surface);
        throw std::runtime_error("cairo cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " surface");
    }
}

Canvas::Canvas(const Image& image) : Canvas(image.width, image.height) {
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    // Rows may be padded, so each is found through the stride and not through width * 4.
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * m_width + x) * 4];
            const std::uint32_t a = p[3];
            // Adding 127 rounds to nearest: colour 200 at alpha 128 is stored as 100.
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Cairo defines the pixel as a native-endian 32-bit number with alpha on top, so
            // shifts work on either byte order.
            row[x] = a << 24 | premultiply(p[0]) << 16 | premultiply(p[1]) << 8 | premultiply(p[2]);
        }
    }
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(m_surface);
}

Canvas::~Canvas() {
    cairo_destroy(m_context);
    cairo_surface_destroy(m_surface);
}

Image Canvas::ToImage() const {
    // Pending drawing has to reach the pixels before they are read directly.
    cairo_surface_flush(m_surface);
    Image image;
    image.width = m_width;
    image.height = m_height;
    image.rgba.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t a = pixel >> 24;
            std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * m_width + x) * 4];
            // Straight alpha; a fully transparent pixel keeps no colour.
            const auto straight = [a](std::uint32_t c) {
                // Undoes the premultiplication with some loss: 100 at alpha 128 returns as 199,
                // not 200. The cap holds the result within a byte, and alpha 0 avoids a division
                // by zero.
                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = straight((pixel >> 16) & 255);
            out[1] = straight((pixel >> 8) & 255);
            out[2] = straight(pixel & 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

}  // namespace quodra::bake
