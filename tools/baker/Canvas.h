// A cairo drawing surface of width x height pixels, transparent at first, and its
// conversion to and from the baker's straight-alpha RGBA images.
#pragma once

#include "SvgRenderer.h"

#include <cairo.h>

namespace quodra::bake {

class Canvas {
public:
    Canvas(int width, int height);  // pixels
    explicit Canvas(const Image& image);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    cairo_t* Context() const { return m_context; }
    cairo_surface_t* Surface() const { return m_surface; }

    // The pixels drawn so far (flushes the context).
    Image ToImage() const;

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_context;
};

}  // namespace quodra::bake
