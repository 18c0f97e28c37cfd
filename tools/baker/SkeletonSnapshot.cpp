#include "SkeletonSnapshot.h"

namespace quodra::bake {

void SkeletonSnapshot::Draw(cairo_t* context, const SkeletonData& data, const std::vector<cairo_surface_t*>& parts,
                            const SkeletonPose& pose, const SnapshotPlacement& placement) {
    const double unit = data.pixelsPerUnit;  // design pixels per world unit
    for (const int s : data.drawOrder) {
        const SkeletonData::Slot& slot = data.slots[static_cast<std::size_t>(s)];
        const auto part = static_cast<std::size_t>(slot.part);
        cairo_surface_t* surface = part < parts.size() ? parts[part] : nullptr;
        const float alpha = pose.SlotColors()[static_cast<std::size_t>(s)].a;
        if (!surface || alpha <= 0.0f) continue;
        const Affine2& bone = pose.BoneToSkeleton()[static_cast<std::size_t>(slot.bone)];
        const double w = cairo_image_surface_get_width(surface) / data.imageScale;
        const double h = cairo_image_surface_get_height(surface) / data.imageScale;
        // Picture pixel (u, v), v down, to the bone's space (design pixels, y up, from the pivot),
        // then to the skeleton's (world units), then to the canvas (y down).
        const double k = placement.scale * unit;
        const double ps = 1.0 / data.imageScale;
        const double ox = -slot.pivot.x * w, oy = h - slot.pivot.y * h;
        // Local design point: (ps * u + ox, oy - ps * v); the bone map works in world units.
        const double xu = bone.a * ps / unit, yu = bone.b * ps / unit;     // d(world)/du
        const double xv = -bone.c * ps / unit, yv = -bone.d * ps / unit;   // d(world)/dv
        const double x0 = (bone.a * ox + bone.c * oy) / unit + bone.tx;
        const double y0 = (bone.b * ox + bone.d * oy) / unit + bone.ty;
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, k * xu, -k * yu, k * xv, -k * yv, placement.originX + k * x0,
                          placement.originY - k * y0);
        cairo_save(context);
        cairo_transform(context, &matrix);
        cairo_set_source_surface(context, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(context, alpha);
        cairo_restore(context);
    }
}

}  // namespace quodra::bake
