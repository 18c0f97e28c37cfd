/*
 * Splits a rigged picture into one trimmed image per part and writes a skeleton whose bones and
 * slots put each image back where it was cut. Bake renders the parts back to front, builds the
 * JSON from their offsets, and then draws that JSON at rest to measure it against the coloured
 * picture. The part list and the slot list keep the same order, and the name "<part>.png" joins
 * the two when they are composed. Picture coordinates run down from the top-left corner, bone
 * coordinates run up from the picture's centre, so each y is flipped on the way.
 */
#include "FinaleBaker.h"

#include "BakeError.h"
#include "Canvas.h"
#include "FinaleChoreography.h"
#include "SkeletonSnapshot.h"
#include "SvgDocument.h"
#include "platform/anim/SkeletonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace quodra::bake {
namespace {

using Json = nlohmann::ordered_json;
constexpr int kSide = LevelPicture::kSide;

// Four decimals are kept, so 0.283333 is written as 0.2833.
double Rounded(double value) { return std::round(value * 10000.0) / 10000.0; }

// The part drawn like the coloured picture (its colour, its contours, cut by the mask),
// trimmed to the pixels that show.
FinalePart RenderPart(const PictureRig& rig, const std::string& name, const LevelPicture& picture,
                      cairo_surface_t* mask) {
    const SvgDocument document(rig.PartText(name), picture.File().string(), picture.File());
    Canvas canvas(kSide, kSide);
    document.DrawColoured(canvas.Context(), kSide, kSide, mask);
    const Image whole = canvas.ToImage();

    // The box starts inside out, so the first showing pixel sets all four sides, and right stays
    // at -1 when no pixel shows.
    int left = kSide, top = kSide, right = -1, bottom = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (whole.rgba[(static_cast<std::size_t>(y) * kSide + x) * 4 + 3] > 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        throw BakeError(picture.File(), name == PictureRig::kBody ? "the body" : "<g data-part=\"" + name + "\">",
                        "the part draws nothing inside the silhouette");
    // right and bottom are inclusive, hence the + 1: columns 10 to 19 give a width of 10. left and
    // top must stay in whole-picture pixels, because Skeleton works out the slot's pivot from
    // them.
    FinalePart part{name, {right - left + 1, bottom - top + 1, {}}, left, top};
    part.image.rgba.resize(static_cast<std::size_t>(part.image.width) * part.image.height * 4);
    // Copied row by row, as a trimmed row is shorter than a row of the whole picture.
    for (int y = 0; y < part.image.height; ++y)
        std::copy_n(&whole.rgba[(static_cast<std::size_t>(top + y) * kSide + left) * 4], part.image.width * 4,
                    &part.image.rgba[static_cast<std::size_t>(y) * part.image.width * 4]);
    return part;
}

// The body's joint: the middle of its feet, or the middle of the picture.
Point Anchor(const LevelPicture& picture, FinaleMotion motion) {
    // Takes the bounding box of the silhouette's points. A box of x 100-300 and y 50-400 gives
    // (200, 400) for feet and (200, 225) otherwise; y grows downwards, so bottom is the lowest
    // point.
    double left = kSide, top = kSide, right = 0, bottom = 0;
    for (const Point p : picture.Silhouette().Points()) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const bool feet = FinaleChoreography::Of(motion).anchor == FinaleChoreography::Anchor::Feet;
    return {(left + right) / 2, feet ? bottom : (top + bottom) / 2};
}

Json Skeleton(const PictureRig& rig, const std::vector<FinalePart>& parts, Point anchor) {
    // Any name other than the body's must belong to the rig, since the result of Find is used
    // directly.
    const auto pivotOf = [&](const std::string& name) {
        return name == PictureRig::kBody ? anchor : rig.Find(name)->pivot;
    };
    Json bones = Json::array();
    // The body is the root bone, the one without a parent, and is measured from the picture's
    // centre.
    bones.push_back({{"name", PictureRig::kBody},
                     {"x", Rounded(anchor.x - kSide / 2.0)},
                     {"y", Rounded(kSide / 2.0 - anchor.y)}});
    for (const RigPart& part : rig.Parts()) {
        const Point parent = pivotOf(part.parent);
        // A part's bone is an offset from its parent's pivot, not a place in the picture: a pivot
        // at (250, 260) under a parent at (200, 300) gives x 50, y 40.
        bones.push_back({{"name", part.name},
                         {"parent", part.parent},
                         {"x", Rounded(part.pivot.x - parent.x)},
                         {"y", Rounded(parent.y - part.pivot.y)}});
    }
    Json slots = Json::array();
    for (const FinalePart& part : parts) {
        const Point pivot = pivotOf(part.name);
        const double w = part.image.width, h = part.image.height;
        // The pivot is a fraction of the trimmed image, with y counted from its bottom edge. For a
        // 100 x 200 image at left 150, top 100, a joint at (200, 250) gives (0.5, 0.25). A joint
        // outside the trimmed image gives a fraction below 0 or above 1.
        slots.push_back({{"name", part.name},
                         {"bone", part.name},
                         {"part", part.name + ".png"},
                         {"pivot", {(pivot.x - part.left) / w, (part.top + h - pivot.y) / h}}});
    }
    return {{"version", 1},
            {"pixelsPerUnit", 100},
            {"imageScale", 1},
            {"bones", bones},
            {"slots", slots},
            {"animations", Json::array({FinaleChoreography::Animation(rig, anchor)})},
            {"defaultAnimation", FinaleChoreography::kAnimation},
            {"repeatCount", 1}};
}

// Dumping and parsing again turns the ordered JSON into the plain JSON type handed to the reader.
// A refusal is a std::runtime_error, not a BakeError, and carries the reader's element and reason.
SkeletonData ReadSkeleton(const BakedFinale& finale) {
    const SkeletonReader::Result read = SkeletonReader::Read(nlohmann::json::parse(finale.skeleton.dump()), ".png");
    if (!read.Ok()) throw std::runtime_error("the finale's skeleton is refused: " + read.element + ": " + read.reason);
    return *read.data;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

}  // namespace

BakedFinale FinaleBaker::Bake(const LevelPicture& picture, const PictureRig& rig, cairo_surface_t* mask,
                              const Image& color) {
    BakedFinale finale;
    // The first pass takes the parts behind the body; the second starts with the body and adds the
    // rest. A tail behind and an arm in front come out as tail, body, arm, which is also the
    // drawing order.
    for (const bool behind : {true, false}) {
        if (!behind) finale.parts.push_back(RenderPart(rig, PictureRig::kBody, picture, mask));
        for (const RigPart& part : rig.Parts())
            if (part.behind == behind) finale.parts.push_back(RenderPart(rig, part.name, picture, mask));
    }
    finale.skeleton = Skeleton(rig, finale.parts, Anchor(picture, rig.Motion()));
    // Only the check matters here, so the data is dropped: a skeleton the reader refuses throws
    // before any pixels are compared.
    ReadSkeleton(finale);

    const RestDifference difference = CompareAtRest(finale, color);
    // The limit itself passes: of 100000 showing pixels, 500 may differ and 501 fail.
    if (difference.Share() > kRestThreshold)
        throw BakeError(picture.File(), "svg data-finale",
                        "the parts composed at rest differ from the picture in " + Percent(difference.Share()) +
                            " of its pixels (at most " + Percent(kRestThreshold) + "), within x " +
                            std::to_string(difference.left) + "-" + std::to_string(difference.right) + ", y " +
                            std::to_string(difference.top) + "-" + std::to_string(difference.bottom) +
                            (difference.part.empty() ? std::string()
                                                     : ", mostly where \"" + difference.part + "\" is drawn") +
                            ": a part's lines run into another part, or a part lacks its own outer line");
    return finale;
}

Image FinaleBaker::ComposeAtRest(const BakedFinale& finale) {
    const SkeletonData data = ReadSkeleton(finale);
    // The canvases own the surfaces that images points to, so this map has to live until Draw is
    // done.
    std::map<std::string, std::unique_ptr<Canvas>> byFile;
    for (const FinalePart& part : finale.parts) byFile[part.name + ".png"] = std::make_unique<Canvas>(part.image);
    std::vector<cairo_surface_t*> images;
    // images runs parallel to data.parts, so a file without a picture still takes its place, as a
    // null entry.
    for (const SkeletonData::Part& part : data.parts)
        images.push_back(byFile.contains(part.file) ? byFile[part.file]->Surface() : nullptr);
    SkeletonPose rest;
    rest.Reset(data);
    Canvas canvas(kSide, kSide);
    // Puts the skeleton's origin at the middle of the square, which undoes the kSide / 2 that
    // Skeleton took off the body bone.
    SkeletonSnapshot::Draw(canvas.Context(), data, images, rest, {kSide / 2.0, kSide / 2.0, 1.0});
    return canvas.ToImage();
}

// Both images are read with the same offsets, so color must be kSide square too.
RestDifference FinaleBaker::CompareAtRest(const BakedFinale& finale, const Image& color) {
    const Image composed = ComposeAtRest(finale);
    RestDifference out;
    out.left = kSide, out.top = kSide, out.right = -1, out.bottom = -1;
    std::map<std::string, int> under;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
            const int alphaA = composed.rgba[at + 3], alphaB = color.rgba[at + 3];
            // Pixels empty in both pictures are left out of the total; otherwise a wide empty
            // border would make the share look smaller.
            if (alphaA == 0 && alphaB == 0) continue;
            ++out.opaque;
            // The gap is the largest of the alpha difference and the three premultiplied colour
            // differences, so colour counts less where a pixel is faint. Red 255 against 155 gives
            // 100 at alpha 255, but only 20 at alpha 51, which is within the tolerance.
            int gap = std::abs(alphaA - alphaB);
            for (int c = 0; c < 3; ++c)
                gap = std::max(gap, std::abs(composed.rgba[at + c] * alphaA - color.rgba[at + c] * alphaB) / 255);
            if (gap <= kChannelTolerance) continue;
            ++out.differing;
            out.left = std::min(out.left, x), out.right = std::max(out.right, x);
            out.top = std::min(out.top, y), out.bottom = std::max(out.bottom, y);
            // The topmost part showing there (slots are listed back to front).
            for (auto part = finale.parts.rbegin(); part != finale.parts.rend(); ++part) {
                // The pixel's place inside the trimmed image; parts that don't cover it, or are
                // transparent there, are passed over.
                const int u = x - part->left, v = y - part->top;
                if (u < 0 || v < 0 || u >= part->image.width || v >= part->image.height) continue;
                if (part->image.rgba[(static_cast<std::size_t>(v) * part->image.width + u) * 4 + 3] == 0) continue;
                ++under[part->name];
                break;
            }
        }
    // Without a differing pixel the box would still be inside out.
    if (out.differing == 0) out.left = out.top = out.right = out.bottom = 0;
    // A tie goes to the name that sorts first, because the map is ordered and only a larger count
    // replaces the leader.
    int most = 0;
    for (const auto& [name, count] : under)
        if (count > most) most = count, out.part = name;
    return out;
}

}  // namespace quodra::bake
