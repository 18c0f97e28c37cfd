/*
 * Loads SVG text into a librsvg handle, settles the document's size once, and draws it through
 * cairo at a requested size. Draw is the base of all output: it maps the stored size onto the
 * target and renders either everything or one element. DrawColoured calls it twice and cuts the
 * result by a mask. GLib errors become BakeError on the way out.
 */
#include "SvgDocument.h"

#include "BakeError.h"
#include "BakeFiles.h"

#include <librsvg/rsvg.h>


namespace quodra::bake {

struct SvgDocument::Handle {
    RsvgHandle* handle = nullptr;
    ~Handle() {
        if (handle) g_object_unref(handle);
    }
};

namespace {

// Takes ownership of error and frees it, so the message is copied out first. Null is accepted.
std::string TakeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown librsvg error";
    if (error) g_error_free(error);
    return message;
}

}  // namespace

SvgDocument::SvgDocument(const std::string& svgText, const std::string& sourceName,
                         const std::filesystem::path& baseFile)
    : m_handle(std::make_unique<Handle>()), m_sourceName(sourceName) {
    // The stream borrows svgText's bytes without copying them, which holds because the load below
    // is synchronous and the stream is released before the constructor returns.
    GInputStream* stream = g_memory_input_stream_new_from_data(svgText.data(), static_cast<gssize>(svgText.size()), nullptr);
    GFile* base = baseFile.empty() ? nullptr : g_file_new_for_path(baseFile.c_str());
    GError* error = nullptr;
    m_handle->handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    if (base) g_object_unref(base);
    g_object_unref(stream);
    if (!m_handle->handle) throw BakeError(sourceName, "svg", "librsvg cannot read it: " + TakeMessage(error));

    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(m_handle->handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (hasViewBox) {
        m_width = viewBox.width;
        m_height = viewBox.height;
    } else {
        rsvg_handle_get_intrinsic_size_in_pixels(m_handle->handle, &m_width, &m_height);
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // Draw divides by both values.
    if (!(m_width > 0.0) || !(m_height > 0.0))
        throw BakeError(sourceName, "svg", "the document has no size: give it a viewBox");
}

SvgDocument SvgDocument::FromFile(const std::filesystem::path& svg) {
    return SvgDocument(BakeFiles::ReadText(svg), svg.string(), svg);
}

SvgDocument::~SvgDocument() = default;
SvgDocument::SvgDocument(SvgDocument&& other) noexcept = default;

bool SvgDocument::HasElement(const std::string& id) const {
    return rsvg_handle_has_sub(m_handle->handle, ("#" + id).c_str());
}

void SvgDocument::Draw(cairo_t* context, const std::string& id, double width, double height) const {
    cairo_save(context);
    // A 2048x1152 document drawn at 1024x576 is scaled by 0.5 on both axes; other proportions
    // stretch it.
    cairo_scale(context, width / m_width, height / m_height);
    const RsvgRectangle viewport{0.0, 0.0, m_width, m_height};
    GError* error = nullptr;
    const std::string fragment = "#" + id;
    const gboolean drawn = rsvg_handle_render_layer(m_handle->handle, context, id.empty() ? nullptr : fragment.c_str(),
                                                    &viewport, &error);
    // Restored before the result is tested, so the caller's context gets its transform back even
    // when this throws.
    cairo_restore(context);
    if (!drawn)
        throw BakeError(m_sourceName, id.empty() ? std::string("svg") : fragment,
                        "librsvg cannot draw it: " + TakeMessage(error));
}

void SvgDocument::DrawColoured(cairo_t* context, double width, double height, cairo_surface_t* mask) const {
    // Both layers are gathered in a group so that the mask applies once to their combined picture,
    // not to each layer in turn.
    cairo_push_group(context);
    Draw(context, "colour", width, height);
    Draw(context, "contours", width, height);
    cairo_pop_group_to_source(context);
    cairo_mask_surface(context, mask, 0, 0);
}

}  // namespace quodra::bake
