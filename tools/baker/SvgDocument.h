// One SVG document loaded by librsvg, drawn whole or one element at a time onto a cairo
// context (the element in the place the whole document gives it).
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace quodra::bake {

class SvgDocument {
public:
    // Throws BakeError naming sourceName when the text is no SVG librsvg can read.
    // baseFile (may be empty) resolves the document's relative references.
    SvgDocument(const std::string& svgText, const std::string& sourceName, const std::filesystem::path& baseFile = {});
    static SvgDocument FromFile(const std::filesystem::path& svg);
    ~SvgDocument();
    SvgDocument(SvgDocument&& other) noexcept;
    SvgDocument& operator=(SvgDocument&&) = delete;
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // The viewBox (or, without one, the width and height), in user units.
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    bool HasElement(const std::string& id) const;

    // Draws the document (id empty) or the element with that id, the viewBox stretched
    // over width x height pixels of the context's current user space.
    void Draw(cairo_t* context, const std::string& id, double width, double height) const;
    // A level picture as it is coloured: its "colour" group, then its "contours" over it,
    // the two cut together by mask (the silhouette). The picture and the finale's parts are
    // drawn by this one path, so that the parts at rest give back the picture.
    void DrawColoured(cairo_t* context, double width, double height, cairo_surface_t* mask) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::string m_sourceName;
    double m_width = 0.0;
    double m_height = 0.0;
};

}  // namespace quodra::bake
