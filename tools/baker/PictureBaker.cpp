/*
 * Renders the images of one level with cairo from a single parsed SVG and its silhouette. The
 * silhouette mask comes first, because the coloured picture, the white picture and the finale all
 * take it. The coloured picture follows: its alpha becomes the alpha of the white picture, and its
 * surface is scaled down into the chip and an icon. Waypoints, dots and line images are all
 * measured from the same hop length, so they meet on the silhouette.
 */
#include "PictureBaker.h"

#include "Canvas.h"
#include "SvgDocument.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra::bake {
namespace {

constexpr int kSide = LevelPicture::kSide;

// Needs at least one point, since front() is read unchecked. The path replaces the current one and
// is left for the caller to fill or stroke. Points pass through the context's matrix as they are
// added, so any scaling must be set before the call.
void Trace(cairo_t* context, const std::vector<Point>& points, bool close) {
    cairo_new_path(context);
    cairo_move_to(context, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(context, points[i].x, points[i].y);
    if (close) cairo_close_path(context);
}

// The silhouette and a band just outside it, so the outer contour line is kept whole.
void DrawSilhouetteMask(const Canvas& mask, const Outline& outline, const PictureStyle& style) {
    cairo_t* context = mask.Context();
    Trace(context, outline.Points(), true);
    cairo_set_source_rgba(context, 0, 0, 0, 1);
    cairo_fill_preserve(context);
    // A stroke is centred on its path, so half its width falls on the area already filled. An
    // allowance of 14 gives a stroke 28 wide that reaches 14 pixels outside.
    cairo_set_line_width(context, 2.0 * style.contourAllowance);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(context);
}

void PaintScaled(const Canvas& target, cairo_surface_t* source, double scale) {
    cairo_t* context = target.Context();
    cairo_save(context);
    cairo_scale(context, scale, scale);
    // Cairo ties a source to the matrix in force when it is set, so the scaling has to come before
    // this line.
    cairo_set_source_surface(context, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint(context);
    cairo_restore(context);
}

Image Chip(cairo_surface_t* color, const Outline& outline, const PictureStyle& style) {
    const int side = style.chipSide;
    const double centre = side / 2.0;
    const double radius = side * 0.47;
    const double inner = side * 0.42;
    // The box starts inside out, so points within the picture pull each side to the true extent.
    double left = kSide, top = kSide, right = 0, bottom = 0;
    for (const Point p : outline.Points()) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    // The picture's corners may touch the rim; its body sits well inside.
    const double scale = 2.2 * inner / std::max(1.0, std::hypot(right - left, bottom - top));

    Canvas chip(side, side);
    cairo_t* context = chip.Context();
    cairo_arc(context, centre, centre, radius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_fill(context);
    // The clip and the matrix hold only until the restore; otherwise the rim below would be scaled
    // and cut off too.
    cairo_save(context);
    cairo_arc(context, centre, centre, inner, 0, 2 * std::numbers::pi);
    cairo_clip(context);
    cairo_translate(context, centre, centre);
    cairo_scale(context, scale, scale);
    // The last transform set acts on the points first: the box's centre moves to the origin, is
    // scaled there, then lands on the chip's centre.
    cairo_translate(context, -(left + right) / 2, -(top + bottom) / 2);
    cairo_set_source_surface(context, color, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
    cairo_paint(context);
    cairo_restore(context);
    // The rim reaches 0.47 + 0.025 = 0.495 of the side, just within the canvas. Its inner edge at
    // 0.445 leaves a thin white ring around the picture, which ends at 0.42.
    cairo_arc(context, centre, centre, radius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(context, 0.23, 0.18, 0.31);
    cairo_set_line_width(context, side * 0.05);
    cairo_stroke(context);
    return chip.ToImage();
}

}  // namespace

LevelPictures PictureBaker::Bake(const LevelPicture& picture, const PictureStyle& style) {
    const SvgDocument document(picture.Text(), picture.File().string(), picture.File());
    const Outline& outline = picture.Silhouette();
    LevelPictures out;

    Canvas mask(kSide, kSide);
    DrawSilhouetteMask(mask, outline, style);

    Canvas color(kSide, kSide);
    document.DrawColoured(color.Context(), kSide, kSide, mask.Surface());
    out.color = color.ToImage();
    if (const std::optional<PictureRig> rig = PictureRig::Read(picture))
        out.finale = FinaleBaker::Bake(picture, *rig, mask.Surface(), out.color);

    Canvas paper(kSide, kSide);
    {
        cairo_t* context = paper.Context();
        // Paper and contour lines are gathered in a group, so the mask cuts the finished drawing
        // once, band included.
        cairo_push_group(context);
        Trace(context, outline.Points(), true);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_fill(context);
        document.Draw(context, "contours", kSide, kSide);
        cairo_pop_group_to_source(context);
        cairo_mask_surface(context, mask.Surface(), 0, 0);
    }
    // The area to paint is exactly where the coloured picture shows: its alpha.
    out.white = paper.ToImage();
    for (std::size_t at = 0; at < out.white.rgba.size(); at += 4) {
        // The test must read the old alpha before the next line replaces it. A pixel that was
        // empty here but has alpha 200 in the coloured picture becomes 255, 255, 255, 200 instead
        // of black. Pixels that end with alpha 0 are cleared to zeros.
        if (out.white.rgba[at + 3] == 0) out.white.rgba[at] = out.white.rgba[at + 1] = out.white.rgba[at + 2] = 255;
        out.white.rgba[at + 3] = out.color.rgba[at + 3];
        if (out.white.rgba[at + 3] == 0) out.white.rgba[at] = out.white.rgba[at + 1] = out.white.rgba[at + 2] = 0;
    }

    // The closing waypoint repeats the first, so there is one hop fewer than waypoints. The count
    // must be at least 2, as hops is a divisor below.
    const int hops = picture.WaypointCount() - 1;
    const double hop = outline.Length() / hops;
    out.waypoints = outline.Waypoints(picture.WaypointCount());

    // A whole number of dots per hop, so a dot sits on every waypoint.
    Canvas dotted(kSide, kSide);
    {
        cairo_t* context = dotted.Context();
        // A hop of 500 at spacing 34 gives 14.7, rounded to 15 dots about 33.3 apart. The minimum
        // of 1 keeps a dot on each waypoint when hops are very short.
        const int perHop = std::max(1, static_cast<int>(std::lround(hop / style.dotSpacing)));
        const int dots = perHop * hops;
        cairo_set_source_rgb(context, 1, 1, 1);
        for (int i = 0; i < dots; ++i) {
            const Point p = outline.At(outline.Length() * i / dots);
            // Without a new sub-path, cairo would join each dot to the one before with a straight
            // edge, and the fill would include it.
            cairo_new_sub_path(context);
            cairo_arc(context, p.x, p.y, style.dotRadius, 0, 2 * std::numbers::pi);
        }
        cairo_fill(context);
    }
    out.dotted = dotted.ToImage();

    for (int k = 0; k < hops; ++k) {
        Canvas line(style.lineSide, style.lineSide);
        cairo_t* context = line.Context();
        // Set before the path and the stroke, so both use picture pixels: a width of 22 comes out
        // as 11 on a 512 image.
        cairo_scale(context, static_cast<double>(style.lineSide) / kSide, static_cast<double>(style.lineSide) / kSide);
        // The last hop ends at Length() itself, because hops * hop may round to slightly more,
        // which Between does not accept.
        Trace(context, outline.Between(k * hop, k + 1 == hops ? outline.Length() : (k + 1) * hop), false);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_set_line_width(context, style.lineWidth);
        cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(context);
        out.lines.push_back(line.ToImage());
    }

    out.chip = Chip(color.Surface(), outline, style);

    const double iconScale = static_cast<double>(style.iconSide) / kSide;
    Canvas completeIcon(style.iconSide, style.iconSide);
    PaintScaled(completeIcon, color.Surface(), iconScale);
    out.completeIcon = completeIcon.ToImage();
    // The white picture's alpha was changed in its bytes, not on the paper canvas, so the icon has
    // to be drawn from a canvas made of those bytes.
    const Canvas white(out.white);
    Canvas whiteIcon(style.iconSide, style.iconSide);
    PaintScaled(whiteIcon, white.Surface(), iconScale);
    out.whiteIcon = whiteIcon.ToImage();

    if (picture.HasDecoration()) {
        Canvas decoration(kSide, kSide);
        document.Draw(decoration.Context(), "decoration", kSide, kSide);
        out.decoration = decoration.ToImage();
    }
    return out;
}

}  // namespace quodra::bake
